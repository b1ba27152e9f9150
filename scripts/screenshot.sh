#!/usr/bin/env bash
# Makes docs/screenshot.png: the real Quorvel window under Xvfb, showing a small
# English PDF translated by translator 1 of the fake translation services
# (tests/fake_services), so the picture can be made again on any machine.
#
# usage: scripts/screenshot.sh [output.png]
#   QUORVEL_BUILD_DIR   build folder holding bin/quorvel (default: build/)
#   SCREENSHOT_PLAIN=1  only the window as it starts (introduce.pdf and the
#                       start-up instructions), no fake services, no translation
#   SCREENSHOT_MENU=1   after the translation, the result editor's context
#                       menu open over the window (the whole screen is taken)
# Needs: Xvfb, xdotool, ImageMagick (import), python3 (install-deps.sh has them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
output=${1:-$root/docs/screenshot.png}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-shot.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
[ -x "$build/bin/quorvel" ] || { echo "screenshot: build Quorvel first (scripts/build.sh)"; exit 1; }

# A one-page PDF with a text layer, in words the fake services know, broken
# mid-sentence as PDF text often is.
make_demo_pdf() {
  python3 - "$1" <<'EOF'
import sys
lines = [(24, "Hello world"), (14, ""), (14, "Good morning. Thank you for the book"),
         (14, "about translation, and thank you for"), (14, "the good world of the book."),
         (14, ""), (14, "Hello, translation world: good morning to you.")]
ops, y = [], 760
for size, text in lines:
    ops.append("BT /F1 %d Tf 72 %d Td (%s) Tj ET" % (size, y, text))
    y -= size + 14
content = "\n".join(ops).encode("latin-1")
objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
           b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
           b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
           b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
           b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
out, offsets = bytearray(b"%PDF-1.4\n"), []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
EOF
}

# A program folder of its own: Quorvel shows the introduce.pdf beside it at
# start, so the demonstration document takes that place here.
program=$work/program
mkdir -p "$program" "$work/config" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cp "$build/bin/quorvel" "$build/bin/FoxitReader_AX_Pro.ocx" "$build/bin/quorvel-pagetext" "$build/bin/quorvel-pagescan" "$build/bin/quorvel-pagedraw" "$program/"
if [ "${SCREENSHOT_PLAIN:-0}" = 1 ]; then
  cp "$build/bin/introduce.pdf" "$program/"
else
  make_demo_pdf "$program/introduce.pdf"
fi

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=xcb
unset QUORVEL_AUTOMATION
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1200x620x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "screenshot: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

log_url=""
if [ "${SCREENSHOT_PLAIN:-0}" != 1 ]; then
  # The fake services print their ports as JSON on their first line.
  coproc FAKE { exec python3 "$root/tests/fake_services/fake_translators.py"; }
  pids+=("$FAKE_PID")
  read -r -t 20 ports <&"${FAKE[0]}" || { echo "screenshot: the fake services did not start"; exit 1; }
  port() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$ports" "$1"; }
  export QUORVEL_TRANSLATOR1_URL=http://127.0.0.1:$(port translator1)
  export QUORVEL_TRANSLATOR2_URL=http://127.0.0.1:$(port translator2)
  export QUORVEL_TRANSLATOR3_URL=http://127.0.0.1:$(port translator3)
  log_url=$QUORVEL_TRANSLATOR1_URL/log
fi

"$program/quorvel" >"$work/quorvel.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { cat "$work/quorvel.log"; echo "screenshot: the window did not appear"; exit 1; }
sleep 3  # the viewer renders its first page

if [ -n "$log_url" ]; then
  # Right-click the result editor (right half) and pick "自动翻译1 (带原文)",
  # the fifth entry of its menu after four editing entries.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool windowfocus --sync "$window" || true
  xdotool mousemove --window "$window" $((WIDTH - 200)) $((HEIGHT / 2)) click 3
  sleep 1
  xdotool key Down Down Down Down Down Return
  # Done once the page reports its result written; the collector copies it
  # on its next one-second tick.
  for _ in $(seq 120); do
    python3 - "$log_url" <<'EOF' && break
import json, sys, urllib.request
entries = json.load(urllib.request.urlopen(sys.argv[1], timeout=5))
sys.exit(0 if any(e.get("event") == "shown" and e.get("id") == "outputText" for e in entries) else 1)
EOF
    sleep 0.5
  done
  sleep 3
  xdotool mousemove 0 0
fi

mkdir -p "$(dirname "$output")"
if [ "${SCREENSHOT_MENU:-0}" = 1 ]; then
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $((WIDTH - 420)) 40 click 3
  sleep 1
  import -window root "$output"
else
  import -window "$window" "$output"
fi
echo "screenshot: wrote $output ($(stat -c %s "$output") bytes)"
