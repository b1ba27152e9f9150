# Start-up shared by the tests that drive the real program under an X server
# of their own. Source it, then:
#   xvfb_session_start NAME [KEEP_FOLDER]   work folder ($work, removed on exit
#                                          unless kept), Xvfb, DISPLAY exported
#   xvfb_session_fake_pages SCRIPT          fake pages of translators 1-3,
#                                          QUORVEL_TRANSLATOR<n>_URL exported
# Processes started by the test go into `pids`; they are ended on exit.

# The value of KEY in the one-line JSON object JSON.
json_field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$1" "$2"; }

xvfb_session_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  [ -n "$session_keep" ] || rm -rf "$work"
}

xvfb_session_start() {
  session_name=$1 session_keep=${2:-}
  for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "$session_name: $tool is missing (scripts/install-deps.sh)"; exit 1; }
  done
  work=${session_keep:-$(mktemp -d)}
  pids=()
  trap xvfb_session_cleanup EXIT
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "$session_name: Xvfb did not start"; exit 1; }
  export DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb QUORVEL_AUTOMATION=1
}

xvfb_session_fake_pages() {
  coproc PAGES { exec python3 "$1" --exit-on-stdin-eof; }
  pids+=("$PAGES_PID")
  local ports
  read -r -t 20 ports <&"${PAGES[0]}" || { echo "$session_name: the fake pages did not start"; exit 1; }
  for n in 1 2 3; do export QUORVEL_TRANSLATOR${n}_URL=http://127.0.0.1:$(json_field "$ports" translator$n); done
}
