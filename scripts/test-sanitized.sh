#!/usr/bin/env bash
# Builds Quorvel with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $QUORVEL_ASAN_BUILD_DIR) and runs the tests that do not
# start the web engine: text, viewer, start-up, Tamsel and the fault tests.
# The web, window and page round-trip tests start Chromium inside the
# process; under the sanitizers they run several times slower and report
# Chromium's own allocations, so they run in the normal test run only.
# Extra arguments go to ctest, e.g. scripts/test-sanitized.sh -R faults_
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DQUORVEL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=${QUORVEL_BUILD_TYPE:-RelWithDebInfo}
tests='^(text_|tst_viewer_|app_|regtool_|faults_)'
skip='^(faults_json_round_trip)$'
# Only what these tests need: the tests themselves and the programs and
# modules they start.
targets=$(ctest --test-dir "$build" -N -R "$tests" -E "$skip" | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build "$build" -j"${QUORVEL_JOBS:-2}" --target quorvel tamsel quorvel_viewer_module quorvel_fixtures $targets

export QT_QPA_PLATFORM=offscreen
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
# Any finding ends the test with a report; leaks are checked, except the
# one-time allocations of Qt, fontconfig and Chromium listed in lsan.supp.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=0:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0
ctest --test-dir "$build" --output-on-failure -j2 -R "$tests" -E "$skip" "$@"
