#!/usr/bin/env bash
# Real drags onto the real window under Xvfb: a drag-source program is
# pressed, moved in steps by xdotool and released over a part of Quorvel's
# window; the fake services tell what reached translator 1's page, and the
# drag source tells what action the window answered.
#
#   real_drops.sh QUORVEL DRAG_SOURCE FAKE_SERVICES_SCRIPT
# REAL_DROPS_WORK=<folder> keeps the logs of the programs there.
set -uo pipefail
quorvel=$1 drag_source=$2 services=$3
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
xvfb_session_start real_drops "${REAL_DROPS_WORK:-}"
xvfb_session_fake_pages "$services"
log_url=$QUORVEL_TRANSLATOR1_URL/log

# What translator 1's page was given, one text per line ("" when nothing).
typed() {
  python3 - "$log_url" <<'PY'
import json, sys, urllib.request
entries = json.load(urllib.request.urlopen(sys.argv[1], timeout=5))
print("\n".join(e["text"].strip() for e in entries if e.get("event") == "click" and e.get("id") == "translateBtn"))
PY
}

window_of() {  # the id of the visible window named exactly $1
  local id=""
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
}

printf 'hello world' >"$work/dropped note.txt"
failures=0

# One drag: the source's arguments, the target point in the window (fractions
# of its width and height), the action the source must hear, what the page
# must be given; WANT_MESSAGE, when set, starts the message box it must show.
drag_case() {
  local name=$1 fx=$2 fy=$3 want_action=$4 want_typed=$5
  shift 5
  python3 -c "import urllib.request; urllib.request.urlopen('$QUORVEL_TRANSLATOR1_URL/reset', timeout=5)"
  "$quorvel" >"$work/quorvel.log" 2>&1 &
  local qpid=$!
  local win
  win=$(window_of Quorvel)
  [ -n "$win" ] || { cat "$work/quorvel.log"; echo "FAIL $name: the window did not appear"; failures=$((failures + 1)); kill $qpid; return; }
  sleep 2  # the viewer and the first pages settle
  "$drag_source" "$@" >"$work/source.log" 2>&1 &
  local spid=$!
  local src
  src=$(window_of drag-source)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local tx=$((X + WIDTH * fx / 100)) ty=$((Y + HEIGHT * fy / 100))
  xdotool mousemove 50 45; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in $(seq 1 25); do
    xdotool mousemove $((50 + (tx - 50) * i / 25)) $((45 + (ty - 45) * i / 25))
    sleep 0.04
  done
  sleep 0.5
  xdotool mouseup 1
  for _ in $(seq 50); do kill -0 $spid 2>/dev/null || break; sleep 0.1; done
  local action
  action=$(sed -n 's/^result: //p' "$work/source.log")
  # Give the window time to send what it took (or to send nothing).
  local got=""
  if [ -n "$want_typed" ]; then
    for _ in $(seq 120); do got=$(typed); [ -n "$got" ] && break; sleep 0.25; done
  elif [ -n "${WANT_MESSAGE:-}" ]; then
    # A busy machine may take a while; the message comes once the drop is taken.
    for _ in $(seq 120); do grep -q "^message-box: Quorvel: ${WANT_MESSAGE}" "$work/quorvel.log" && break; sleep 0.25; done
    sleep 1
    got=$(typed)
  else
    sleep 4
    got=$(typed)
  fi
  kill $qpid $spid 2>/dev/null; wait $qpid $spid 2>/dev/null
  local message_ok=1
  if [ -n "${WANT_MESSAGE:-}" ] && ! grep -q "^message-box: Quorvel: ${WANT_MESSAGE}" "$work/quorvel.log"; then
    message_ok=0
    echo "no message box '${WANT_MESSAGE}'"
  fi
  if [ "$action" = "$want_action" ] && [ "$got" = "$want_typed" ] && [ $message_ok = 1 ]; then
    echo "PASS $name: action $action, page given '$got'"
  else
    echo "FAIL $name: action '$action' (want $want_action), page given '$got' (want '$want_typed')"
    sed -n '1,20p' "$work/quorvel.log"
    failures=$((failures + 1))
  fi
}

# A one-page PDF whose text is "$1", written with its cross-reference table.
write_pdf() {
  python3 - "$1" "$2" <<'PY'
import sys
text, path = sys.argv[1], sys.argv[2]
content = f"BT /F1 24 Tf 72 700 Td ({text}) Tj ET".encode()
objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
           b" /Resources << /Font << /F1 5 0 R >> >> >>",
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
open(path, "wb").write(out)
PY
}

# One drag of a file from the drag source onto the point (fractions of the
# window's width and height) of window $1.
drag_file() {
  local win=$1 fx=$2 fy=$3 file=$4
  "$drag_source" --file "$file" >"$work/source.log" 2>&1 &
  local spid=$!
  window_of drag-source >/dev/null
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local tx=$((X + WIDTH * fx / 100)) ty=$((Y + HEIGHT * fy / 100))
  xdotool mousemove 50 45; sleep 0.3
  xdotool mousedown 1; sleep 0.2
  for i in $(seq 1 25); do
    xdotool mousemove $((50 + (tx - 50) * i / 25)) $((45 + (ty - 45) * i / 25))
    sleep 0.04
  done
  sleep 0.5
  xdotool mouseup 1
  for _ in $(seq 50); do kill -0 $spid 2>/dev/null || break; sleep 0.1; done
  kill $spid 2>/dev/null; wait $spid 2>/dev/null
}

# "自动翻译1 (带原文)" from the result editor's menu, by keyboard: the fifth
# entry (copy, paste, select all, clear come first), which sends the text of
# the viewer's document.
translate_viewer_document() {
  local win=$1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH * 80 / 100)) $((Y + HEIGHT * 55 / 100)); sleep 0.3
  xdotool click 3; sleep 0.8
  for _ in 1 2 3 4 5; do xdotool key Down; sleep 0.1; done
  xdotool key Return
}

# Waits until the page was given $1 texts; prints them.
typed_count() {
  local want=$1 got=""
  for _ in $(seq 120); do
    got=$(typed)
    [ -n "$got" ] && [ "$(printf '%s\n' "$got" | wc -l)" -ge "$want" ] && break
    sleep 0.25
  done
  printf '%s' "$got"
}

wait_message() {
  for _ in $(seq 120); do grep -qF "message-box: Quorvel: $1" "$work/quorvel.log" && return 0; sleep 0.25; done
  return 1
}

# A PDF that cannot be opened, dropped or named on the command line, leaves
# the viewer with the document it showed: the menu's translation of the
# viewer's document afterwards still sends that document's text.
bad_pdf_keeps_viewer() {
  local name=$1 bad=$2 message=$3 how=$4
  python3 -c "import urllib.request; urllib.request.urlopen('$QUORVEL_TRANSLATOR1_URL/reset', timeout=5)"
  local qpid win before="" after="" ok=1
  if [ "$how" = argument ]; then
    "$quorvel" "$bad" >"$work/quorvel.log" 2>&1 &
    qpid=$!
    win=$(window_of Quorvel)
    [ -n "$win" ] || { echo "FAIL $name: the window did not appear"; failures=$((failures + 1)); kill $qpid; return; }
    sleep 2
    wait_message "$message" || { ok=0; echo "no message box '$message'"; }
    # The guide shown at start is still there.
    translate_viewer_document "$win"
    after=$(typed_count 1)
    [ -n "$after" ] || ok=0
  else
    "$quorvel" >"$work/quorvel.log" 2>&1 &
    qpid=$!
    win=$(window_of Quorvel)
    [ -n "$win" ] || { echo "FAIL $name: the window did not appear"; failures=$((failures + 1)); kill $qpid; return; }
    sleep 2
    drag_file "$win" 80 55 "$work/hello.pdf"
    before=$(typed_count 1)
    drag_file "$win" 80 55 "$bad"
    wait_message "$message" || { ok=0; echo "no message box '$message'"; }
    sleep 0.5
    translate_viewer_document "$win"
    after=$(typed_count 2)
    [ "$before" = "hello pdf" ] && [ "$after" = $'hello pdf\nhello pdf' ] || ok=0
  fi
  kill $qpid 2>/dev/null; wait $qpid 2>/dev/null
  if [ $ok = 1 ]; then
    echo "PASS $name: page given '${after//$'\n'/|}'"
  else
    echo "FAIL $name: page given '${before//$'\n'/|}' then '${after//$'\n'/|}'"
    sed -n '1,20p' "$work/quorvel.log"
    failures=$((failures + 1))
  fi
}

note="$work/dropped note.txt"
drag_case "file on the result editor" 80 55 copy "hello world" --file "$note"
drag_case "file on the PDF viewer" 30 55 copy "hello world" --file "$note"
drag_case "file on the hint label" 20 3 copy "hello world" --file "$note"
drag_case "file offered as a move is copied" 80 55 copy "hello world" --file "$note" --propose move
drag_case "text on the result editor stays text" 80 55 copy "" --text "some words"
: >"$work/empty.pdf"
WANT_MESSAGE="不是有效的PDF文件：$work/empty.pdf（文件是空的）" \
  drag_case "empty PDF is reported" 80 55 copy "" --file "$work/empty.pdf"
# Raw one-page PDFs: a table of contents with leader dots, and a figure
# (lines and a circle) without any text.
python3 - "$work" <<'PY'
import sys
def pdf(path, content, font):
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
            + (b" /Resources << /Font << /F1 5 0 R >> >>" if font else b"") + b" >>",
            b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    out, offsets = b"%PDF-1.4\n", []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    open(path, "wb").write(out)
leader = b" ." * 40
lines = [b"Contents", b"Preface" + leader + b" 1", b"Introduction" + leader + b" 2", b"Index" + leader + b" 9"]
pdf(sys.argv[1] + "/contents.pdf",
    b"BT /F1 12 Tf 72 700 Td 16 TL " + b" ".join(b"(" + l + b") Tj T*" for l in lines) + b" ET", True)
circle = b"300 500 m 300 555 255 600 200 600 c 145 600 100 555 100 500 c 100 445 145 400 200 400 c 255 400 300 445 300 500 c S"
pdf(sys.argv[1] + "/figure.pdf", b"3 w 100 150 m 500 650 l S " + circle, False)
PY
drag_case "table of contents goes without its leader dots" 80 55 copy "Contents Preface 1 Introduction 2 Index 9" \
  --file "$work/contents.pdf"
WANT_MESSAGE="这个PDF没有可以读取的文字（查看了 1 页" \
  drag_case "PDF without text says so" 80 55 copy "" --file "$work/figure.pdf"
write_pdf "hello pdf" "$work/hello.pdf"
printf '%%PDF-1.4\n1 0 obj << /Type /Cat' >"$work/damaged.pdf"
bad_pdf_keeps_viewer "damaged PDF dropped keeps the viewer's document" "$work/damaged.pdf" \
  "不是有效的PDF文件：$work/damaged.pdf（文件已损坏）" drop
bad_pdf_keeps_viewer "empty PDF dropped keeps the viewer's document" "$work/empty.pdf" \
  "不是有效的PDF文件：$work/empty.pdf（文件是空的）" drop
bad_pdf_keeps_viewer "missing PDF named on the command line keeps the guide" "$work/gone.pdf" \
  "不是有效的PDF文件：$work/gone.pdf（文件不存在）" argument
mkfifo "$work/pipe.pdf"
bad_pdf_keeps_viewer "a FIFO named on the command line is refused at once" "$work/pipe.pdf" \
  "不是有效的PDF文件：$work/pipe.pdf（不是普通文件）" argument
[ -f "$note" ] || { echo "FAIL the dropped file is gone"; failures=$((failures + 1)); }

echo "$failures failed"
[ "$failures" -eq 0 ]
