#!/bin/bash
# recall_test.sh QUILLFEN X11_SEND_CLOSE
# The program's own recall on a throwaway X server: a second start with the
# same rules file shows the hidden first copy and ends at once with 0; a copy
# with another rules file runs beside it; after kill -9 of the holder a new
# start runs. Before any of it: started without a usable display, quillfen
# says in one line what it needs and exits 1.
set -uo pipefail
QUILLFEN=$(realpath "$1")
SEND_CLOSE=$(realpath "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
# shellcheck source=../x11_mainwindow/x_session.sh
source "$HERE/../x11_mainwindow/x_session.sh"
export LSAN_OPTIONS="suppressions=$HERE/../x11_mainwindow/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

STARTED=()
cleanup() {
  local pid
  for pid in "${STARTED[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${STARTED[@]}"; do wait "$pid" 2>/dev/null || true; done
  stop_x_session
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$WORK"/*.log; do [[ -s $log ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }; done
  exit 1
}

# Each copy runs from a folder of its own: the rules file is beside it.
for copy in a b; do
  mkdir -p "$WORK/$copy"
  cp "$QUILLFEN" "$WORK/$copy/quillfen"
done

echo "--- no usable display: one line, exit 1"
for display in unset ":$((900 + RANDOM % 90))"; do
  status=0
  if [[ $display == unset ]]; then
    (cd "$WORK/a" && env -u DISPLAY ./quillfen) >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err" || status=$?
  else
    (cd "$WORK/a" && DISPLAY=$display ./quillfen) >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err" || status=$?
  fi
  [[ $status -eq 1 ]] || fail "DISPLAY $display: exit status $status"
  [[ $(wc -l <"$WORK/nodisplay.err") -eq 1 ]] || fail "DISPLAY $display: $(cat "$WORK/nodisplay.err")"
  grep -q 'needs an X11 display (on Wayland: XWayland)' "$WORK/nodisplay.err" ||
    fail "DISPLAY $display: $(cat "$WORK/nodisplay.err")"
done

start_x_session || fail "no X session"

is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
is_unmapped() { ! is_mapped "$1"; }
exited() { ! kill -0 "$1" 2>/dev/null; }
window_of() { xdotool search --pid "$1" --name '^Quillfen V1\.00$' 2>/dev/null | head -n1; }
has_window() { [[ -n $(window_of "$1") ]]; }
message_box_of() { xdotool search --pid "$1" --name '^Quillfen V1\.00$' 2>/dev/null | grep -vx "$2" | head -n1; }
has_message_box() { [[ -n $(message_box_of "$1" "$2") ]]; }

# start_copy <folder> <name>: sets COPY_PID and COPY_WINDOW once it shows.
start_copy() {
  (cd "$WORK/$1" && exec ./quillfen) >"$WORK/$2.log" 2>&1 &
  COPY_PID=$!
  STARTED+=("$COPY_PID")
  poll_until 15 has_window "$COPY_PID" || fail "$2 shows no window"
  COPY_WINDOW=$(window_of "$COPY_PID")
  poll_until 5 is_mapped "$COPY_WINDOW" || fail "$2's window is not mapped"
}

# second_start <folder> <name>: a start that must end at once with 0.
second_start() {
  local status=0
  (cd "$WORK/$1" && timeout 10 ./quillfen) >"$WORK/$2.log" 2>&1 || status=$?
  [[ $status -eq 0 ]] || fail "$2 ended with status $status"
}

echo "--- a second start shows the hidden first copy and ends with 0"
start_copy a first
FIRST_PID=$COPY_PID
FIRST_WINDOW=$COPY_WINDOW
# Hide it with its own button (the first use shows the hotkey hint).
xdotool windowactivate --sync "$FIRST_WINDOW" >/dev/null 2>&1
xdotool mousemove --window "$FIRST_WINDOW" $(((2880 + 255 / 2) / 15)) $(((1200 + 495 / 2) / 15)) click 1
poll_until 5 has_message_box "$FIRST_PID" "$FIRST_WINDOW" || fail "no hint at the first hide"
"$SEND_CLOSE" "$(message_box_of "$FIRST_PID" "$FIRST_WINDOW")"
poll_until 5 is_unmapped "$FIRST_WINDOW" || fail "the first copy did not hide"
second_start a second
poll_until 5 is_mapped "$FIRST_WINDOW" || fail "the hidden first copy was not shown"

echo "--- a copy with another rules file runs beside it"
start_copy b other_file
OTHER_PID=$COPY_PID
exited "$OTHER_PID" && fail "the copy with another rules file ended"
kill -TERM "$OTHER_PID"

echo "--- after kill -9 of the holder a new start runs, and is recalled in turn"
kill -KILL "$FIRST_PID"
wait "$FIRST_PID" 2>/dev/null
start_copy a after_kill
AFTER_PID=$COPY_PID
second_start a recall_again
exited "$AFTER_PID" && fail "the holder ended when it was recalled"
echo "PASS"
