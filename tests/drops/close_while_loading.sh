#!/usr/bin/env bash
# Closing the real window while a large TXT is being read: the program ends,
# and the worker that reads the file saw the close and stopped instead of
# keeping the process alive until the file was read and laid out whole.
#
#   close_while_loading.sh QUORVEL CLOSE_WINDOW
set -uo pipefail
quorvel=$1 close_window=$2
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "close_while_loading: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "close_while_loading: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb QUORVEL_AUTOMATION=1
export QT_LOGGING_RULES="quorvel.documents.info=true"
# No translation page is needed: nothing answers there.
for n in 1 2 3; do export QUORVEL_TRANSLATOR${n}_URL=http://127.0.0.1:9/; done

# 60 MB of short lines: millions of paragraphs, seconds of work for the worker.
yes 'a short line' | head -c 60000000 >"$work/large.txt"

# The main window: of the visible windows titled Quorvel (message boxes are
# too), the widest.
main_window() {
  local id best="" width best_width=0
  for id in $(xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
    if [ -n "$width" ] && [ "$width" -gt "$best_width" ]; then best=$id best_width=$width; fi
  done
  echo "$best"
}

"$quorvel" "$work/large.txt" >"$work/quorvel.log" 2>&1 &
qpid=$!
pids+=($qpid)
for _ in $(seq 600); do grep -q "quorvel.documents: reading" "$work/quorvel.log" && break; sleep 0.1; done
grep -q "quorvel.documents: reading" "$work/quorvel.log" || { cat "$work/quorvel.log"; echo "FAIL: the file was not read"; exit 1; }
# Looked up once the file is being read: a window seen earlier at start-up
# may be another one.
win=""
for _ in $(seq 300); do
  win=$(main_window) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { cat "$work/quorvel.log"; echo "FAIL: the window did not appear"; exit 1; }

"$close_window" "$win" || { echo "FAIL: could not ask the window to close"; exit 1; }
# A generous wait: this checks that the program ends, not how fast.
ended=0
for _ in $(seq 1200); do
  kill -0 $qpid 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
status=0
if [ $ended = 1 ]; then wait $qpid; status=$?; fi
failures=0
if [ $ended != 1 ]; then
  echo "FAIL: the program was still running 120 s after its window was closed"
  failures=1
elif [ $status != 0 ]; then
  echo "FAIL: the program ended with status $status"
  failures=1
fi
if ! grep -q "quorvel.documents: reading .* stopped" "$work/quorvel.log"; then
  echo "FAIL: the worker reading the file did not stop when the window closed"
  failures=1
fi
if [ $failures != 0 ]; then
  sed -n '1,40p' "$work/quorvel.log"
  exit 1
fi
echo "PASS: the program ended after the close; $(grep -o 'reading .* stopped [^:]*' "$work/quorvel.log" | head -1)"
