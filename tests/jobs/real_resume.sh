#!/usr/bin/env bash
# A whole-document job survives the real program being killed: under Xvfb
# the real window starts "全文翻译 (英-中)" from its menu (keys, as a person
# would), the program is killed with SIGKILL halfway, started again on the
# same document, offers "继续上次的全文翻译（已完成 N/M 段）", and once the
# offer is taken sends only the parts that were not done. The fake
# translation server counts the requests; the memory file tells the job's
# state.
#
#   real_resume.sh QUORVEL FAKE_SERVER FAKE_PAGES
# REAL_RESUME_WORK=<folder> keeps the logs there; REAL_RESUME_SHOT=<png>
# also takes a picture of the screen with the offer.
set -uo pipefail
quorvel=$1 server_script=$2 pages_script=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
xvfb_session_start real_resume "${REAL_RESUME_WORK:-}"
fail() { echo "FAIL: $*"; [ -f "$work/quorvel.log" ] && sed -n '1,30p' "$work/quorvel.log"; exit 1; }
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$work/config}
xvfb_session_fake_pages "$pages_script"
coproc SERVER { exec python3 "$server_script" --exit-on-stdin-eof; }
pids+=("$SERVER_PID")
read -r -t 20 server_port <&"${SERVER[0]}" || fail "the fake server did not start"
server=http://127.0.0.1:$(json_field "$server_port" port)

# Documents go to the server, whole-document jobs too; two paragraphs a part.
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
printf '{"server": {"url": "%s", "partLimit": 100, "useForDrops": true}}\n' "$server" \
  >"$XDG_CONFIG_HOME/Quorvel/translators.json"
document=$work/manual.txt
for i in $(seq -w 1 40); do printf 'Alpha %s says hello world to the reader.\n\n' "$i"; done >"$document"
memory=$XDG_DATA_HOME/Quorvel/memory.sqlite

get() { python3 -c "import urllib.request,sys; print(urllib.request.urlopen(sys.argv[1], timeout=5).read().decode())" "$1"; }
requests() { python3 -c "import json,sys,urllib.request; print(len(json.load(urllib.request.urlopen(sys.argv[1], timeout=5))))" "$server/log"; }
# "<parts_done> <parts> <state>" of the job kept for the document.
job() {
  python3 - "$memory" <<'PY'
import sqlite3, sys
try:
    row = sqlite3.connect(sys.argv[1], timeout=10).execute("SELECT parts_done, parts, state FROM jobs").fetchone()
except Exception:
    row = None
print(" ".join(map(str, row)) if row else "")
PY
}
window_of() {  # the visible windows named exactly $1, one id a line
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null
}
main_window() {
  local id=""
  for _ in $(seq 300); do id=$(window_of Quorvel | head -1); [ -n "$id" ] && break; sleep 0.2; done
  echo "$id"
}
# Waits until the server has had no new request for 2 s.
quiet_server() {
  local before=-1 now
  for _ in $(seq 120); do
    now=$(requests); [ "$now" = "$before" ] && return 0
    before=$now; sleep 2
  done
}

# First run: the drop's own translation, then the job from the menu.
"$quorvel" "$document" >"$work/quorvel.log" 2>&1 &
qpid=$!
pids+=($qpid)
win=$(main_window)
[ -n "$win" ] || fail "the window did not appear"
quiet_server
get "$server/reset" >/dev/null
get "$server/control?mode=slow&delay=1500" >/dev/null
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + WIDTH * 80 / 100)) $((Y + HEIGHT * 55 / 100)); sleep 0.3
xdotool click 3; sleep 0.8
# Copy, paste, select all, clear, translator 1 twice, translator 2 twice, the
# server twice: "全文翻译 (英-中)" is the eleventh entry.
for _ in $(seq 11); do xdotool key Down; sleep 0.1; done
xdotool key Return
for _ in $(seq 600); do
  read -r done_before parts state <<<"$(job)"
  [ -n "$done_before" ] && [ "$done_before" -ge 4 ] && break
  sleep 0.1
done
kill -9 $qpid
wait $qpid 2>/dev/null
read -r done_killed parts state <<<"$(job)"
first_run=$(requests)
echo "killed with $done_killed/$parts parts done ($state), $first_run requests sent"
[ "$parts" = 20 ] || fail "the job has $parts parts, not 20"
[ "$done_killed" -gt 0 ] && [ "$done_killed" -lt 20 ] || fail "killed with $done_killed of 20 parts done"

# Second run on the same document: the offer, taken with the keyboard.
get "$server/reset" >/dev/null
"$quorvel" "$document" >"$work/quorvel.log" 2>&1 &
qpid=$!
pids+=($qpid)
win=$(main_window)
[ -n "$win" ] || fail "the window did not appear again"
want="message-box: Quorvel: 继续上次的全文翻译（已完成 ${done_killed}/20 段）"
for _ in $(seq 200); do grep -qF "$want" "$work/quorvel.log" && break; sleep 0.2; done
grep -qF "$want" "$work/quorvel.log" || fail "no offer '$want'"
offer=""
for _ in $(seq 50); do
  offer=$(window_of Quorvel | grep -vx "$win" | head -1)
  [ -n "$offer" ] && break
  sleep 0.2
done
[ -n "$offer" ] || fail "the offer's box is not on the screen"
sleep 1
if [ -n "${REAL_RESUME_SHOT:-}" ]; then import -window root "$REAL_RESUME_SHOT" || fail "no screenshot"; fi
quiet_server
before_offer=$(requests)
xdotool windowfocus --sync "$offer"; sleep 0.3
xdotool key --window "$offer" Return
for _ in $(seq 300); do
  read -r done_now parts state <<<"$(job)"
  [ "$state" = finished ] && break
  sleep 0.2
done
[ "$state" = finished ] && [ "$done_now" = 20 ] || fail "the resumed job ended as '$done_now/$parts $state'"
sleep 1
resumed=$(( $(requests) - before_offer ))
echo "resumed: $resumed requests for the $((20 - done_killed)) parts not done"
[ "$resumed" = $((20 - done_killed)) ] || fail "sent $resumed parts, want $((20 - done_killed))"
kept=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM translations').fetchone()[0])" "$memory" 2>&1)
echo "PASS: resumed after kill -9; the memory holds $kept paragraphs"
