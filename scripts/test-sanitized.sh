#!/usr/bin/env bash
# Builds Quorvel with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $QUORVEL_ASAN_BUILD_DIR) and runs the test suite there
# (all tests but the packaging one, which only builds and unpacks a .deb).
# Extra arguments go to both ctest runs, e.g. scripts/test-sanitized.sh --timeout 900
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DQUORVEL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=${QUORVEL_BUILD_TYPE:-RelWithDebInfo}
# The real-window tests (drops, a job resumed after kill -9, a close during a
# load) drive programs under their own X server, where the sanitized program
# exits with D-Bus's one-time allocations reported as leaks on stacks too
# broken to suppress; the normal run has them.
skip='^(packaging_|ui_real_drops|ui_real_resume|ui_close_while_loading)'
# Tests that drive pages in the web engine, in the test process or in the
# program they start.
browser='^(web_|ui_|hostile_|faults_json_|app_open_file|app_check_services|batch_translate_command)'
# Only what the tests need: the tests and the programs and modules they start.
targets=$(ctest --test-dir "$build" -N -E "$skip" | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build "$build" -j"${QUORVEL_JOBS:-2}" --target quorvel tamsel quorvel_viewer_module quorvel_fixtures $targets

export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
# Any finding ends the test with a report. Leaks are checked; lsan.supp lists
# only the one-time allocations of Qt's libraries (QtPdf, Chromium, ...).
asan=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0

# LeakSanitizer's tracer can die at a test's exit ("Tracer caught signal 11")
# after every case has passed: it reads a dynamic thread-local block that a
# library loaded at run time left with a bogus range ("DTLS ... at 0xa64-
# 0x800001b66"). A run whose only failures are such deaths runs those tests
# once more without thread-local storage as a root of reachability (stricter:
# what only thread-local data holds is then reported); any other failure stands.
run_suite() {  # ASAN_OPTIONS, then ctest's own arguments
  local options=$1 log crashed
  shift
  log=$(mktemp)
  ASAN_OPTIONS=$options ctest --test-dir "$build" --output-on-failure -j2 "$@" 2>&1 | tee "$log"
  if [ "${PIPESTATUS[0]}" -eq 0 ]; then rm -f "$log"; return 0; fi
  if crashed=$(python3 "$root/scripts/tracer_crashes.py" "$log"); then
    rm -f "$log"
    echo "LeakSanitizer's tracer died at the exit of: $(echo $crashed); running them again without thread-local roots"
    ASAN_OPTIONS=$options LSAN_OPTIONS=$LSAN_OPTIONS:use_tls=0 ctest --test-dir "$build" --output-on-failure -j2 "$@" \
      -R "^($(echo $crashed | tr ' ' '|'))\$"
    return
  fi
  rm -f "$log"
  return 1
}

status=0
run_suite "$asan" -E "$skip|$browser" "$@" || status=1
# Chromium, built without the sanitizers, frees some of its objects with a
# size that differs from the allocation when a page is torn down; that one
# check is off while a page lives in the test process or the program it starts.
run_suite "$asan:new_delete_type_mismatch=0" -R "$browser" -E "$skip" "$@" || status=1
exit $status
