#!/bin/bash
# quillfen_wayland.sh <Wayland helpers folder> <sway|kwin> <quillfen_x11_target> <quillfen_reaper>
#                     <quillfen> <X11 UI helpers folder> <packaging folder> <application id>
# Quillfen itself on one headless compositor, started once for all the
# scenarios below: its window through XWayland, native windows of our
# xdg-shell client and an X client beside them. Rules by app_id, by title
# (Chinese too) and by both close native windows, the same rules close an
# XWayland window, a window no rule matches is never asked; picking a native
# window (sway: release over it, then click it; KWin: release over it) fills
# the boxes, and Add closes exactly that window; hidden, Quillfen goes on
# sweeping; a second start recalls it; rules that match Quillfen itself never
# close it. Quillfen is installed with the package's desktop entry, which is
# what lets KWin hand it Plasma's window list.
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wayland_session.sh
source "$HERE/wayland_session.sh" "$1" "$2" "$3" "$4"
# shellcheck source=../common/quillfen_window.sh
source "$HERE/../common/quillfen_window.sh"
# shellcheck source=../common/quillfen_rule_scenarios.sh
source "$HERE/../common/quillfen_rule_scenarios.sh"
QUILLFEN=$5
UI_HELPERS=$6
PACKAGING=$7
APP_ID=$8

CONFIG=$WORK/bin/config.ini
# Sanitizer builds: the font libraries' lifetime caches are no leaks of ours.
cp "$HERE/../x11_mainwindow/lsan.supp" "$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# sway floats the picking targets at a known place, clear of Quillfen's
# window (which it floats in the middle) and above the tiled windows.
SWAY_CONFIG_EXTRA='for_window [app_id="^org\.example\.Picked$"] floating enable, move position 40 40'
PICK_POINT=(100 100)

install_programs "$QUILLFEN" "$UI_HELPERS/x11_send_close"
install_desktop_entry "$PACKAGING" "$APP_ID"
start_compositor
# shellcheck disable=SC2119 # no options: an observer that lists the windows and sweeps nothing
start_sweeper
start_pointer
pointer_move() { point "move $1 $2"; }
pointer_press() { point press; }
pointer_release() { point release; }

# Rules that match Quillfen itself lead every rule list: they must never
# close it, nor bring up its close hint.
OWN_RULES=("Quillfen," ",$TITLE")
rules() {
  write_rules "$CONFIG" "${OWN_RULES[@]}" "$@"
  [[ $(id -u) -ne 0 ]] || chown "$USER_ID:$USER_ID" "$CONFIG"
}

# What the shared rule scenarios ask of this desktop.
native_window() { start_client "$@"; }
native_closed() { client_closed "$1"; }
x_window() { start_x_target "$@"; }
x_closed() { exited "${X_PID[$1]}"; }

# --- Quillfen's window, its controls and its message boxes -------------------

start_quillfen() {
  rules
  user_file "$WORK/quillfen.out"
  spawn "$WORK/bin/quillfen" >"$WORK/quillfen.out" 2>&1
  QUILLFEN_PID=$!
  started $QUILLFEN_PID
  wait_for_main
}

quillfen_active() { lists "active=1 minimized=0 own=[01] mirror=[01] [Qq]uillfen	$TITLE\$"; }
# Quillfen's window in front and active. sway floats it above every tiled
# window: a click on a label does. KWin may have put later windows over it:
# there the window is brought forward as a task bar would.
bring_forward() {
  if [[ $COMPOSITOR == sway ]]; then
    click_control "${LABEL_HANDLE[@]}"
  else
    as_user xdotool windowactivate "$MAIN" 2>/dev/null || true
  fi
  wait_until "Quillfen to be active" 5 quillfen_active
}

# The pick hint is dark red text on the window's grey: red outweighs green
# in its corner while it shows.
hint_shown() {
  local x=$(($(px "${PICK_HINT[0]}"))) y=$(($(px "${PICK_HINT[1]}")))
  local w=$(($(px "${PICK_HINT[2]}"))) h=$(($(px "${PICK_HINT[3]}"))) red
  red=$(as_user import -window "$MAIN" png:- 2>/dev/null |
    convert png:- -crop "${w}x${h}+${x}+${y}" +repage -format '%[fx:int(1000*(mean.r-mean.g))]' info:)
  [[ -n $red ]] && ((red > 5))
}
hint_hidden() { ! hint_shown; }

# --- Scenarios ------------------------------------------------------------------

echo "--- Quillfen starts; its window is an X window, the compositor's list is its"
start_quillfen
wait_until "Quillfen's window in the compositor's list" 10 lists "[Qq]uillfen	$TITLE\$"
if grep -q 'window list' "$WORK/quillfen.out"; then fail "Quillfen reached no window list: $(cat "$WORK/quillfen.out")"; fi
# Never matched by any rule below: must never be asked to close.
start_client bystander org.example.Bystander "Bystander 旁观者"

quillfen_rule_scenarios

echo "--- picking a native window"
rules
before=$(x_windows)
if [[ $COMPOSITOR == sway ]]; then
  # Twins: the same app_id and title. sway tells no geometry: the release
  # over a native window waits, with a hint, for the next window the user
  # activates. With both boxes blanked, Add stores nothing but still closes
  # the pick: exactly one twin goes.
  start_client twin_a org.example.Picked "Picked 窗口"
  start_client twin_b org.example.Picked "Picked 窗口"
  pick_by_release_and_click() {
    bring_forward
    drag_to "${PICK_POINT[@]}"
    wait_until "the pick hint" 5 hint_shown
    click_at "${PICK_POINT[@]}"
    wait_until "the pick (the hint gone)" 5 hint_hidden
  }
  pick_by_release_and_click
  wait_until "no X window left by the drag" 5 x_windows_are "$before"
  click_control "${COMMAND2[@]}"
  click_control "${COMMAND3[@]}"
  click_control "${COMMAND1[@]}"
  wait_until "Add to close the picked twin" 5 eval 'client_closed twin_a || client_closed twin_b'
  if client_closed twin_a; then other=twin_b; else other=twin_a; fi
  holds_for 1200 never_asked "$other" || fail "Add closed both twins"
  config_has "2=org.example.Picked,Picked 窗口" && fail "a blank Add stored a rule"
  # The other twin now, with its rule stored this time.
  pick_by_release_and_click
  click_control "${COMMAND1[@]}"
  wait_until "Add to store the picked window's rule" 5 config_has "2=org.example.Picked,Picked 窗口"
  wait_until "Add to close the other twin" 5 client_closed "$other"
else
  # KWin tells each window's place and the stacking order: the drag picks
  # the window on top under the pointer as it goes, as on X11, without a
  # frame. Two windows of one app overlap. Which one is on top is KWin's
  # call (its focus stealing prevention may put a new window beneath the
  # active one): the compositor's stacking order says which the pick is.
  start_client below org.example.Picked "Below 窗口" --size 600x400
  start_client picked org.example.Picked "Picked 窗口" --size 600x400
  handle_of() {
    ask $'find\torg.example.picked\t'"$1"
    awk '{print $2}' <<<"$ANSWER"
  }
  rect_of() {
    ask "geometry $1"
    awk '{print $3, $4, $5, $6}' <<<"$ANSWER"
  }
  below_handle=$(handle_of "below 窗口")
  picked_handle=$(handle_of "picked 窗口")
  read -r bx by bw bh < <(rect_of "$below_handle")
  read -r px_ py_ pw ph < <(rect_of "$picked_handle")
  [[ -n $bw && -n $pw ]] || fail "no geometry for the picking targets"
  # A point well inside both targets and well away from Quillfen: an edge
  # pixel leaves the pick to rounding and to a frame moving by a pixel.
  inside() { (($1 >= $3 + 20 && $1 < $3 + $5 - 20 && $2 >= $4 + 20 && $2 < $4 + $6 - 20)); }
  near_quillfen() { (($1 >= QX - 20 && $1 < QX + QW + 20 && $2 >= QY - 20 && $2 < QY + QH + 20)); }
  target=()
  for ((x = 0; x < 1280 && ${#target[@]} == 0; x += 20)); do
    for ((y = 0; y < 720; y += 20)); do
      if inside $x $y "$bx" "$by" "$bw" "$bh" && inside $x $y "$px_" "$py_" "$pw" "$ph" &&
        ! near_quillfen $x $y; then
        target=("$x" "$y")
        break
      fi
    done
  done
  [[ ${#target[@]} -eq 2 ]] || fail "the two targets do not overlap beside Quillfen"
  bring_forward
  ask "top ${target[*]}"
  case $(awk '{print $2}' <<<"$ANSWER") in
    "$picked_handle") on_top=picked on_top_title="Picked 窗口" beneath=below ;;
    "$below_handle") on_top=below on_top_title="Below 窗口" beneath=picked ;;
    *) fail "KWin's stacking order puts neither target on top at ${target[*]}: $ANSWER" ;;
  esac
  echo "    ($on_top_title on top at ${target[*]})"
  drag_to "${target[@]}"
  wait_until "no X window left by the drag" 5 x_windows_are "$before"
  hint_hidden || fail "the pick hint showed where KWin tells the window under the pointer"
  click_control "${COMMAND1[@]}"
  wait_until "Add to store the picked window's rule" 5 config_has "2=org.example.Picked,$on_top_title"
  wait_until "Add to close the window on top" 5 client_closed "$on_top"
  holds_for 1200 never_asked "$beneath" || fail "the window beneath was asked to close"
fi

echo "--- hidden, Quillfen goes on sweeping"
click_control "${COMMAND4[@]}"
wait_until "the hide hint" 5 has_message_box
as_user "$WORK/bin/x11_send_close" "$(message_box)" || fail "no close request to the hide hint"
wait_until "Quillfen's window to hide" 5 main_hidden
rules ",Appears while hidden"
start_client while_hidden org.example.Hidden "Appears while hidden"
wait_until "the hidden Quillfen to close a window" 10 client_closed while_hidden

echo "--- a second start recalls the first and ends"
spawn "$WORK/bin/quillfen" >"$WORK/second.out" 2>&1
second=$!
started $second
wait_until "the second start to end" 10 exited "$second"
status=0
wait "$second" || status=$?
[[ $status -eq 0 ]] || fail "the second start ended with $status"
wait_until "the first Quillfen's window back" 10 main_shown
holds_for 1500 quiet_and_alive || fail "the recalled Quillfen was asked to close by its own rules"

if [[ $COMPOSITOR == kwin ]]; then
  echo "--- a copy KWin does not allow: one line, then X11 alone"
  # No desktop entry names this copy, so KWin offers it no window list. It
  # has rules of its own (beside it), so it runs beside the first Quillfen,
  # whose rules must not match the copy's window now.
  OWN_RULES=()
  rules
  mkdir "$WORK/bin/unlisted"
  cp "$WORK/bin/quillfen" "$WORK/bin/unlisted/quillfen"
  write_rules "$WORK/bin/unlisted/config.ini" "org.example.Unreached," "XUnlisted,"
  [[ $(id -u) -ne 0 ]] || chown -R "$USER_ID:$USER_ID" "$WORK/bin/unlisted"
  user_file "$WORK/unlisted.out"
  spawn "$WORK/bin/unlisted/quillfen" >"$WORK/unlisted.out" 2>&1
  unlisted=$!
  started $unlisted
  wait_until "the line about the missing window list" 10 line_in unlisted.out 'offers no window list'
  [[ $(wc -l <"$WORK/unlisted.out") -eq 1 ]] || fail "more than one line: $(cat "$WORK/unlisted.out")"
  start_client unreached org.example.Unreached "Unreached"
  start_x_target x_unlisted XUnlisted "X for the unlisted copy"
  wait_until "the unlisted copy to close an X window" 10 exited "${X_PID[x_unlisted]}"
  never_asked unreached || fail "a copy without the window list closed a native window"
  kill "$unlisted"
fi

echo "--- the bystander was never asked"
never_asked bystander || fail "the bystander was asked to close"
running "${CLIENT_PID[bystander]}" || fail "the bystander is gone"

finish_suite "$QUILLFEN_PID" "$SWEEPER_PID" "$POINTER_PID" "${CLIENT_PID[@]}" "${X_PID[@]}"
