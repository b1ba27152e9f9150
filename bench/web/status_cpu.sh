#!/usr/bin/env bash
# Runs web_status_cpu_bench (or another window bench) on a real X server
# (Xvfb), where a redraw of the window goes through the GL compositor as on a
# desktop.
#   bench/web/status_cpu.sh [seconds per phase, default 10] [bench, default web_status_cpu_bench]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
bench=${2:-web_status_cpu_bench}
cmake --build "$build" --target "$bench" -j2 | grep -E "error|FAILED" || true
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
"$build/bench-bin/$bench" "${1:-10}" 2>"$work/stderr" || { tail -20 "$work/stderr"; exit 1; }
