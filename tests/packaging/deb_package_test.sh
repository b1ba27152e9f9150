#!/usr/bin/env bash
# Builds the Debian package from a finished build tree, unpacks it into a
# scratch root and runs the installed programs from there, headless.
#
# usage: deb_package_test.sh <cpack> <build dir> "<PNG icon sizes, may be empty>"
set -uo pipefail

cpack=$1
build=$2
icon_sizes=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
program_dir=$root/usr/lib/quorvel
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# --- build and unpack -----------------------------------------------------
if ! "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$work"/out/quorvel_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  ls -l "$work/out"
  echo "FAIL: expected exactly one quorvel_*.deb"
  exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x"; exit 1; }

# --- control fields -------------------------------------------------------
check "package name is quorvel" test "$(dpkg-deb -f "$deb" Package)" = quorvel
check "maintainer is set" test -n "$(dpkg-deb -f "$deb" Maintainer)"
check "description is set" test -n "$(dpkg-deb -f "$deb" Description)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Package names only, without version constraints.
mapfile -t depend_names < <(tr ',' '\n' <<<"$depends" | sed -E 's/\(.*\)//; s/[[:space:]]//g' | grep -v '^$')
for name in "${depend_names[@]}"; do
  # Every dependency is a real Debian package: the build machine has it installed.
  check "dependency $name is a Debian package installed here" \
    installed "$name"
done
check "depends on a CJK font" grep -qx fonts-noto-cjk < <(printf '%s\n' "${depend_names[@]}")
check "depends on Qt's Chinese translations" \
  grep -qx qt6-translations-l10n < <(printf '%s\n' "${depend_names[@]}")
check "depends on the web engine's helper process" \
  grep -qx libqt6webenginecore6-bin < <(printf '%s\n' "${depend_names[@]}")

# --- install layout -------------------------------------------------------
for file in quorvel tamsel FoxitReader_AX_Pro.ocx introduce.pdf; do
  check "program folder holds $file" test -s "$program_dir/$file"
done
check "quorvel is executable" test -x "$program_dir/quorvel"
check "tamsel is executable" test -x "$program_dir/tamsel"
check "bin/quorvel is a symbolic link" test -L "$root/usr/bin/quorvel"
check "bin/quorvel points into the program folder" \
  test "$(readlink "$root/usr/bin/quorvel")" = ../lib/quorvel/quorvel
check "bin/quorvel resolves to the installed program" \
  test "$(readlink -f "$root/usr/bin/quorvel")" = "$(readlink -f "$program_dir/quorvel")"

desktop=$root/usr/share/applications/quorvel.desktop
check "desktop file installed" test -s "$desktop"
check "desktop file starts the program by name with the file" grep -qx 'Exec=quorvel %f' "$desktop"
check "desktop file has a Chinese name" grep -qx 'Name\[zh_CN\]=Quorvel 文档翻译' "$desktop"
check "desktop file accepts PDF, TXT and RTF" \
  grep -qx 'MimeType=application/pdf;text/plain;application/rtf;text/rtf;' "$desktop"
check "desktop file names the installed icon" grep -qx 'Icon=quorvel' "$desktop"
if command -v desktop-file-validate >/dev/null; then
  check "desktop file is valid" desktop-file-validate "$desktop"
else
  echo "note: desktop-file-validate not installed, desktop file not validated"
fi

icons=$root/usr/share/icons/hicolor
check "scalable icon installed" grep -q '<svg' "$icons/scalable/apps/quorvel.svg"
png_size() {  # prints "<width>x<height>" from a PNG header
  python3 -c 'import struct,sys
d=open(sys.argv[1],"rb").read(24)
assert d[:8]==b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"
}
for size in $icon_sizes; do
  png=$icons/${size}x${size}/apps/quorvel.png
  check "icon ${size}x${size} is a ${size}x${size} PNG" \
    test "$(png_size "$png" 2>/dev/null)" = "${size}x${size}"
done

# --- the installed files use the system's libraries -----------------------
elves=("$program_dir/quorvel" "$program_dir/tamsel" "$program_dir/FoxitReader_AX_Pro.ocx"
       "$program_dir/quorvel-pagetext" "$program_dir/quorvel-pagescan" "$program_dir/quorvel-pagedraw")
for elf in "${elves[@]}"; do
  check "$(basename "$elf") carries no run path" \
    bash -c "! readelf -d '$elf' | grep -Eq 'RPATH|RUNPATH'"
done
# Each library an installed file needs comes from a package named in Depends.
declare -A needed_packages=()
for elf in "${elves[@]}"; do
  while read -r lib path; do
    [ -n "$path" ] || { fail "$(basename "$elf") needs $lib, which is not found"; continue; }
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null \
            || dpkg -S "/usr$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null)
    owner=${owner%%:*}
    needed_packages[$lib]=$owner
  done < <(
    for lib in $(readelf -d "$elf" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
      # The dynamic loader (needed for thread-local storage) is listed by its path.
      echo "$lib $(ldd "$elf" | awk -v l="$lib" '$1 == l && $3 ~ /^\// { print $3 } $1 ~ ("/" l "$") { print $1 }')"
    done)
done
for lib in "${!needed_packages[@]}"; do
  owner=${needed_packages[$lib]}
  check "$lib (from ${owner:-no package}) is covered by Depends" \
    grep -qx "${owner:-none}" < <(printf '%s\n' "${depend_names[@]}")
done

# --- the guide ------------------------------------------------------------
guide_text=$(pdftotext "$program_dir/introduce.pdf" - 2>/dev/null)
check "introduce.pdf is a readable one-page PDF" \
  test "$(pdfinfo "$program_dir/introduce.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')" = 1
# Words whose text layer QPdfWriter keeps as written (no ligature, no CJK).
check "introduce.pdf is the guide" grep -q 'Getting started' <<<"$guide_text"
check "introduce.pdf tells where to drop a file" grep -q 'drop it on the Quorvel window' <<<"$guide_text"
check "introduce.pdf names the result editor" grep -q 'result editor on the right' <<<"$guide_text"

# --- run the installed programs headless ----------------------------------
run_env() {  # run_env <config dir> <command...>, from an unrelated folder
  local config=$1; shift
  mkdir -p "$config" "$work/runtime" "$work/home" "$work/elsewhere"
  chmod 700 "$work/runtime"
  (cd "$work/elsewhere" && env -i PATH="$PATH" HOME="$work/home" \
     XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work/runtime" \
     QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
     QUORVEL_TRANSLATOR1_URL=http://127.0.0.1:9 QUORVEL_TRANSLATOR2_URL=http://127.0.0.1:9 \
     QUORVEL_TRANSLATOR3_URL=http://127.0.0.1:9 QUORVEL_AUTOMATION="${AUTOMATION:-1}" \
     timeout 120 "$@")
}
registry_names_installed_module() {
  grep -qF "$program_dir/FoxitReader_AX_Pro.ocx" "$1/Quorvel/ComponentRegistry.conf"
}

# Started through the link in bin/, as the desktop menu does.
output=$(AUTOMATION=quit-after-show run_env "$work/config-quorvel" "$root/usr/bin/quorvel" 2>"$work/quorvel.err")
status=$?
echo "quorvel printed: $output"
check "installed quorvel exits 0" test "$status" -eq 0
check "installed quorvel shows its window" grep -q '^window-shown: ' <<<"$output"
check "installed quorvel registered the installed module" \
  registry_names_installed_module "$work/config-quorvel"
[ "$status" -eq 0 ] || tail -20 "$work/quorvel.err"

output=$(run_env "$work/config-tamsel" "$program_dir/tamsel" 2>"$work/tamsel.err")
status=$?
echo "tamsel printed: $output"
check "installed tamsel exits 0" test "$status" -eq 0
check "installed tamsel reports success" grep -qx 'message-box: tamsel: 注册成功' <<<"$output"
check "installed tamsel registered the installed module" \
  registry_names_installed_module "$work/config-tamsel"
[ "$status" -eq 0 ] || cat "$work/tamsel.err"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
