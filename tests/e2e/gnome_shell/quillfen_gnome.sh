#!/usr/bin/env bash
# quillfen_gnome.sh <quillfen> <program sweeper> <GNOME sweeper> <wayland client> <x11 target>
#                   <extension folder>
# Quillfen itself on one headless GNOME Shell 43 (Wayland, XWayland on) with
# the window bridge extension, started once for all the scenarios below: its
# window through XWayland, native windows of our xdg-shell client and X
# clients beside them. Rules by app_id, by title (Chinese too) and by both
# close native windows, the same rules close XWayland windows, a window no
# rule matches is never asked and rules that match Quillfen itself never
# close it; a matching window is closed as it appears (the program's sweep
# without its 500 ms tick); picking a native window by the drag fills the
# boxes from the extension's pointer query and Add closes exactly that
# window; with the extension disabled Quillfen says so once and goes on with
# X windows, and picks the extension up again when it is enabled.
HERE=$(cd "$(dirname "$0")" && pwd)
QUILLFEN=$1
PROGRAM_SWEEPER=$2
SWEEPER=$3
WL_CLIENT=$4
X11_TARGET=$5
EXTENSION=$6
# shellcheck source=gnome_session.sh
source "$HERE/gnome_session.sh"
# shellcheck source=../common/quillfen_window.sh
source "$HERE/../common/quillfen_window.sh"
# shellcheck source=../common/quillfen_rule_scenarios.sh
source "$HERE/../common/quillfen_rule_scenarios.sh"

# Sanitizer builds: the font libraries' lifetime caches are no leaks of ours.
export LSAN_OPTIONS="suppressions=$HERE/../x11_mainwindow/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p "$WORK/bin"
cp "$QUILLFEN" "$WORK/bin/quillfen"
CONFIG=$WORK/bin/config.ini
UUID=$(basename "$EXTENSION")

# Everything runs as the suite's own user, GNOME Shell too.
as_user() { "$@"; }
# The pointer through mutter's remote desktop, driven by the GNOME sweeper,
# which checks each move against the extension's answer.
pointer_move() {
  ask "move $1 $2" '^(moved|move-error|input-error)' | grep -q '^moved' || fail "could not move the pointer to $1,$2"
}
pointer_press() { ask press '^(pressed|input-error)' | grep -q '^pressed' || fail "could not press the button"; }
pointer_release() { ask release '^(released|input-error)' | grep -q '^released' || fail "could not release the button"; }
# The handle (in the GNOME sweeper's numbering) of the window under the
# pointer, and the pid GNOME tells for it.
handle_under_pointer() { ask pointer '^pointer ' | awk '{print $4}'; }
pid_of_handle() { window_list | awk -v h="$1" '$2 == h {sub(/^pid=/, "", $4); print $4; exit}'; }

# Rules that match Quillfen itself lead every rule list: they must never
# close it, nor bring up its close hint.
OWN_RULES=("Quillfen," ",$TITLE")
rules() { write_rules "$CONFIG" "${OWN_RULES[@]}" "$@"; }
# What the shared rule scenarios ask of this desktop.
native_window() {
  start_native "$@"
  wait_until "$1 to be listed" 10 listed "$2" "$3"
}
native_closed() { closed "$1"; }
x_window() {
  start_x "$1" "$X11_TARGET" --class "x,$2" --title "$3" --log "$WORK/$1.log"
  wait_until "$1 to be listed" 10 listed "$2" "$3"
}
x_closed() { closed "$1"; }
lines_of() { grep -c . "$WORK/$1" || true; }
line_in() { grep -q -- "$2" "$WORK/$1" 2>/dev/null; }
NOTICE='GNOME: the Shell extension window-bridge@quillfen.org does not answer'

prepare_session "$EXTENSION"
start_shell
echo "GNOME Shell up with XWayland in ${SHELL_MS} ms"
# An observer that sweeps nothing: lists GNOME's windows, moves the pointer.
start_sweeper "$SWEEPER" --wait-ms 60000
wait_until "the GNOME sweeper to find the extension" 30 sweeper_ready
ask "key ff1b" '^key ' >/dev/null # out of the overview GNOME starts in

echo "--- Quillfen starts, finds the extension and says nothing"
rules
env "$MARK" "$WORK/bin/quillfen" >"$WORK/quillfen.out" 2>&1 7>&- 8>&- &
QUILLFEN_PID=$!
started $QUILLFEN_PID
wait_for_main
own_listed() { window_line Quillfen "$TITLE" | grep -q " pid=$QUILLFEN_PID "; }
wait_until "Quillfen's window in GNOME's list" 10 own_listed
# Never matched by any rule below: must never be asked to close.
native_window bystander org.quillfen.Bystander "Bystander 旁观者" --ignore-close

quillfen_rule_scenarios
[[ ! -s $WORK/quillfen.out ]] || fail "Quillfen said something with the extension there: $(cat "$WORK/quillfen.out")"

echo "--- picking a native window by the drag; Add closes exactly it"
# Twins: one app_id, one title, each as large as the screen, so only the
# handle tells them apart. The drag ends beside Quillfen's window, over the
# twin on top there; with both boxes blanked Add stores nothing and closes
# what the handle names: that twin alone.
rules
start_native twin_a org.quillfen.Picked "Picked 窗口" --size 1280x720
start_native twin_b org.quillfen.Picked "Picked 窗口" --size 1280x720
twins_listed() { [[ $(window_line org.quillfen.Picked "Picked 窗口" | wc -l) -eq 2 ]]; }
wait_until "the twins to be listed" 10 twins_listed
quillfen_under_image1() {
  pointer_move $(control "${IMAGE1[@]}")
  [[ $(pid_of_handle "$(handle_under_pointer)") == "$QUILLFEN_PID" ]]
}
bring_forward() {
  xdotool windowactivate "$MAIN" 2>/dev/null || true
  wait_until "Quillfen's window above the twins" 5 quillfen_under_image1
}
PICK_POINT=($((QX - 100)) $((QY + QH / 2)))
twin_under_pick_point() {
  local pid
  pid=$(pid_of_handle "$(handle_under_pointer)")
  for name in twin_a twin_b; do [[ ${PID_OF[$name]} == "$pid" ]] && echo "$name"; done
  return 0
}
bring_forward
x_before=$(x_windows)
drag_to "${PICK_POINT[@]}"
picked=$(twin_under_pick_point)
[[ -n $picked ]] || fail "the drag did not end over a twin"
wait_until "no X window left by the drag" 5 x_windows_are "$x_before"
click_control "${COMMAND2[@]}"
click_control "${COMMAND3[@]}"
click_control "${COMMAND1[@]}"
wait_until "Add to close the picked twin ($picked)" 5 closed "$picked"
if [[ $picked == twin_a ]]; then other=twin_b; else other=twin_a; fi
holds_for 1200 never_asked "$other" || fail "Add closed both twins"
config_has "2=org.quillfen.Picked,Picked 窗口" && fail "a blank Add stored a rule"
# The other twin now, with its rule stored this time.
drag_to "${PICK_POINT[@]}"
[[ $(twin_under_pick_point) == "$other" ]] || fail "the second drag did not end over the other twin"
click_control "${COMMAND1[@]}"
wait_until "Add to store the picked window's rule" 5 config_has "2=org.quillfen.Picked,Picked 窗口"
wait_until "Add to close the other twin" 5 closed "$other"
holds_for 1000 quiet_and_alive || fail "Quillfen was asked to close after the picks"

echo "--- a matching window is closed as it appears (the sweep on appearance alone)"
mkdir "$WORK/appearance"
write_rules "$WORK/appearance/config.ini" "org.quillfen.Appearing," ",Renamed Into Rule"
env "$MARK" "$PROGRAM_SWEEPER" --appearance-only "$WORK/appearance/config.ini" \
  >"$WORK/appearance.out" 2>&1 7>&- 8>&- &
appearance_sweeper=$!
started $appearance_sweeper
wait_until "the program's sweeper" 10 line_in appearance.out '^ready'
start_native appearing org.quillfen.Appearing "Appearing"
wait_until "the appearing window to close" 10 closed appearing
mkfifo "$WORK/renamed.in"
exec 8<>"$WORK/renamed.in" # read and written through one descriptor: never waits
STDIN_OF[renamed]=$WORK/renamed.in
start_native renamed org.quillfen.Renamed "Before Rename"
wait_until "the window to be renamed to be listed" 10 listed org.quillfen.Renamed "Before Rename"
never_asked renamed || fail "the window was asked before its rename"
printf 'title Renamed Into Rule\n' >&8
wait_until "the renamed window to close" 10 closed renamed
kill "$appearance_sweeper"
wait "$appearance_sweeper" 2>/dev/null || true
grep -q 'after 0 ticks' "$WORK/appearance.out" || fail "the appearance sweeper ran its 500 ms tick"

echo "--- the extension disabled: one line, X windows still closed, native ones not"
# A second copy runs beside this one below: rules that match Quillfen's
# window would now match that copy's too.
OWN_RULES=()
rules "org.quillfen.WhileOff," "XWhileOff,"
gnome-extensions disable "$UUID"
wait_until "Quillfen to say the extension is gone" 10 line_in quillfen.out "$NOTICE"
start_native while_off org.quillfen.WhileOff "While off" --ignore-close
start_x x_while_off "$X11_TARGET" --class x,XWhileOff --title "X while off" --log "$WORK/x_while_off.log"
wait_until "the X window to close without the extension" 10 closed x_while_off
holds_for 1500 never_asked while_off || fail "a native window was closed without the extension"
# A copy started now, with rules of its own beside it: one line, and X11.
mkdir "$WORK/bin/second"
cp "$WORK/bin/quillfen" "$WORK/bin/second/quillfen"
write_rules "$WORK/bin/second/config.ini" "org.quillfen.WhileOff," "XSecond,"
env "$MARK" "$WORK/bin/second/quillfen" >"$WORK/second.out" 2>&1 7>&- 8>&- &
second=$!
started $second
wait_until "the second copy to say the extension does not answer" 10 line_in second.out "$NOTICE"
start_x x_second "$X11_TARGET" --class x,XSecond --title "X for the second copy" --log "$WORK/x_second.log"
wait_until "the second copy to close an X window" 10 closed x_second
never_asked while_off || fail "a copy without the extension closed a native window"
[[ $(lines_of second.out) -eq 1 ]] || fail "the second copy said more than one line: $(cat "$WORK/second.out")"
kill "$second"
wait "$second" 2>/dev/null || true

echo "--- enabled again: the running Quillfen picks it up"
gnome-extensions enable "$UUID"
wait_until "the native window to be asked once the extension is back" 15 eval '! never_asked while_off'
[[ $(lines_of quillfen.out) -eq 1 ]] || fail "Quillfen said more than one line: $(cat "$WORK/quillfen.out")"
quiet_and_alive || fail "Quillfen went or shows a box"

echo "--- the bystander was never asked"
never_asked bystander || fail "the bystander was asked to close"
running "${PID_OF[bystander]}" || fail "the bystander is gone"

kill "$QUILLFEN_PID"
wait "$QUILLFEN_PID" 2>/dev/null || true
if grep -l 'Sanitizer' "$WORK"/*.out; then fail "a sanitizer report in a program's output"; fi
stop_session
echo "PASS"
