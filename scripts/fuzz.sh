#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang into build-fuzz/ (or
# $QUORVEL_FUZZ_BUILD_DIR) and runs each for a fixed time.
#   scripts/fuzz.sh                 every harness, 60 s each
#   FUZZ_SECONDS=300 scripts/fuzz.sh fuzz_rtf_reader fuzz_reflow
# The seed corpora in tests/fuzz/corpus/<harness> stay untouched: each run
# grows a working copy in the build folder. A crash leaves its input under
# <build>/fuzz-artifacts/<harness>/ and makes the script exit non-zero.
# FUZZ_FLAGS adds libFuzzer options, e.g. FUZZ_FLAGS="-fork=1 -ignore_crashes=1"
# to keep going past a known crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_reflow fuzz_extension fuzz_plain_text fuzz_rtf_reader
                                         fuzz_document_loading fuzz_json_arguments)

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DQUORVEL_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${QUORVEL_JOBS:-2}" --target "${harnesses[@]}"

export QT_QPA_PLATFORM=offscreen
# Qt and fontconfig keep one-time allocations for the life of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
summary=()
for h in "${harnesses[@]}"; do
  work="$build/fuzz-corpus/$h"
  artifacts="$build/fuzz-artifacts/$h"
  mkdir -p "$work" "$artifacts"
  log="$build/fuzz-logs/$h.log"
  mkdir -p "$(dirname "$log")"
  dict=()
  [ -f "$root/tests/fuzz/$h.dict" ] && dict=(-dict="$root/tests/fuzz/$h.dict")
  echo "== $h: ${seconds}s"
  if ! "$build/fuzz-bin/$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" ${FUZZ_FLAGS:-} \
      "$work" "$root/tests/fuzz/corpus/$h" >"$log" 2>&1; then
    status=1
    echo "!! $h failed; see $log and $artifacts"
    grep -E 'ERROR|invariant broken|SUMMARY|Test unit written' "$log" | head -5 || true
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -oE "#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)[[:space:]]+cov: [0-9]+" "$log" | tail -1 | grep -oE "cov: [0-9]+" || echo "cov: ?")
  summary+=("$h: executions $execs, $cov")
done
printf '%s\n' "== summary" "${summary[@]}"
exit $status
