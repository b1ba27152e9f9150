#!/usr/bin/env bash
# Closing the real window (a WM_DELETE_WINDOW message, as a window manager's
# close button sends) while a large TXT is handled: the program ends.
#  - while the file is read: the worker reading it sees the close and stops;
#  - once the file's text is on translator 1's page.
#
#   close_while_loading.sh QUORVEL CLOSE_WINDOW FAKE_SERVICES_SCRIPT
set -uo pipefail
quorvel=$1 close_window=$2 services=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
xvfb_session_start close_while_loading
export QT_LOGGING_RULES="quorvel.documents.info=true"
xvfb_session_fake_pages "$services"

# How many texts translator 1's page was given.
inputs() {
  python3 - "$QUORVEL_TRANSLATOR1_URL/log" <<'PY'
import json, sys, urllib.request
print(sum(1 for e in json.load(urllib.request.urlopen(sys.argv[1], timeout=5)) if e.get("event") == "input"))
PY
}

# 60 MB of short lines: millions of paragraphs, seconds of work for the worker.
yes 'a short line' | head -c 60000000 >"$work/large.txt"

reading_started() { grep -q "quorvel.documents: reading" "$work/quorvel.log"; }
text_on_page() { [ "$(inputs)" -ge 1 ] 2>/dev/null; }

failures=0
# One case: the name, what to wait for before the close, whether the worker
# must have been stopped by it.
close_case() {
  local name=$1 ready=$2 worker_stops=$3
  python3 -c "import urllib.request; urllib.request.urlopen('$QUORVEL_TRANSLATOR1_URL/reset', timeout=5)"
  "$quorvel" "$work/large.txt" >"$work/quorvel.log" 2>&1 &
  local qpid=$!
  local _ready=0
  for _ in $(seq 1200); do "$ready" && { _ready=1; break; }; sleep 0.1; done
  if [ $_ready != 1 ]; then
    sed -n '1,40p' "$work/quorvel.log"
    echo "FAIL $name: the program never got there"
    failures=$((failures + 1)); kill $qpid; wait $qpid 2>/dev/null; return
  fi
  # The program's main window: of its visible windows titled Quorvel, the widest.
  local win="" id width best_width=0
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --pid $qpid --name '^Quorvel$' 2>/dev/null); do
      width=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
      if [ -n "$width" ] && [ "$width" -gt "$best_width" ]; then win=$id best_width=$width; fi
    done
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ] || ! "$close_window" "$win"; then
    echo "FAIL $name: could not ask the window to close"
    failures=$((failures + 1)); kill $qpid; wait $qpid 2>/dev/null; return
  fi
  local closed_at ended=0 status=0
  closed_at=$(date +%s%N)
  # A generous wait: this checks that the program ends, not how fast.
  for _ in $(seq 3000); do kill -0 $qpid 2>/dev/null || { ended=1; break; }; sleep 0.02; done
  local seconds
  seconds=$(python3 -c "import sys; print(f'{(int(sys.argv[1]) - int(sys.argv[2])) / 1e9:.2f}')" "$(date +%s%N)" "$closed_at")
  if [ $ended != 1 ]; then
    kill $qpid; wait $qpid 2>/dev/null
    sed -n '1,40p' "$work/quorvel.log"
    echo "FAIL $name: the program was still running 60 s after its window was closed"
    failures=$((failures + 1)); return
  fi
  wait $qpid; status=$?
  if [ $status != 0 ]; then
    sed -n '1,40p' "$work/quorvel.log"
    echo "FAIL $name: the program ended with status $status"
    failures=$((failures + 1)); return
  fi
  if [ "$worker_stops" = yes ] && ! grep -q "quorvel.documents: reading .* stopped" "$work/quorvel.log"; then
    sed -n '1,40p' "$work/quorvel.log"
    echo "FAIL $name: the worker reading the file did not stop when the window closed"
    failures=$((failures + 1)); return
  fi
  echo "PASS $name: the program ended ${seconds} s after the close"
}

close_case "close while the file is read" reading_started yes
close_case "close once the text is on the page" text_on_page no
close_case "close once the text is on the page, again" text_on_page no
exit $((failures > 0))
