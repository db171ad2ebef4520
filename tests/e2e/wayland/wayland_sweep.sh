#!/bin/bash
# wayland_sweep.sh <Wayland helpers folder> <sway|kwin> <quillfen_x11_target> <quillfen_reaper>
# The sweep against native Wayland windows on one headless compositor, started
# once for all the scenarios below; the rules file is edited between them as
# a user would edit it by hand.
# shellcheck source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"

start_compositor
write_rules "$WORK/config.ini"
# The X identity stands for an X window that the X11 backend already knows:
# its XWayland mirror must never be asked to close through this table.
start_sweeper --x-identity MirrorClass "Mirror title"

echo "--- a drag begun on an X window reports the pointer over a native window"
# The picker's drag starts on Quillfen's own (XWayland) window; what it can
# learn while the pointer is over native windows rests on this. First in the
# suite, so that the layout is known: sway tiles the native window into the
# right half, KWin centres it above the X window.
user_file "$WORK/xev.out"
spawn "$WORK/bin/xev" -event mouse -event structure -geometry 600x600+0+0 >"$WORK/xev.out" 2>&1
XEV_PID=$!
started $XEV_PID
wait_until "the X window" 10 line_in xev.out '^MapNotify'
start_client drag_target org.example.DragTarget "Drag target"
start_pointer
if [[ $COMPOSITOR == sway ]]; then over_native=(1000 350); else over_native=(640 360); fi
events() { grep -c "^$1 " "$WORK/xev.out" || true; }
more_events() { [[ $(events "$1") -gt $2 ]]; }
# A click first, so that the X window is active and the press of the drag is
# not taken for activating it.
point "move 300 300"
point press
point release
wait_until "a click on the X window" 5 more_events ButtonRelease 0
point press
wait_until "the press on the X window" 5 more_events ButtonPress 1
point "move 500 300"
point "move ${over_native[0]} ${over_native[1]}"
point release
root_of() { grep -A1 "^$1 " "$WORK/xev.out" | grep -o 'root:([0-9]*,[0-9]*)' | tail -n "${2:-1000}" || true; }
expected="root:(${over_native[0]},${over_native[1]})"
wait_until "the release to reach the X window" 5 more_events ButtonRelease 1
root_of MotionNotify | grep -qxF "$expected" || fail "no motion over the native window: $(root_of MotionNotify)"
[[ $(root_of ButtonRelease 1) == "$expected" ]] || fail "release reported at $(root_of ButtonRelease 1)"
# A click there activates the native window: the point was over it.
point press
point release
wait_until "the native window to be activated" 5 lists $'active=1 minimized=0 own=0 mirror=0 org.example.DragTarget\t'
kill "$XEV_PID" "${CLIENT_PID[drag_target]}"
# Never matched by any rule below: must never be asked to close.
start_client bystander org.example.Bystander "Bystander 旁观者"

echo "--- a rule by app_id (whole string, case folded)"
start_client by_app_id org.example.ByAppId "Any title"
start_client app_id_prefix org.example.ByAppIdToo "Any title"
write_rules "$WORK/config.ini" "ORG.EXAMPLE.byappid,"
wait_until "the app_id rule to close its window" 10 client_closed by_app_id
grep -q ' close org.example.ByAppId$' "$WORK/by_app_id.log" || fail "by_app_id was not asked"
holds_for 1200 running "${CLIENT_PID[app_id_prefix]}" || fail "a longer app_id was matched"

echo "--- a rule by title, Chinese"
start_client by_title org.example.Notes "记事本 - 无标题"
write_rules "$WORK/config.ini" ",记事本 - 无标题"
wait_until "the title rule to close its window" 10 client_closed by_title

echo "--- a rule by both: only the window matching both sides"
start_client both org.example.Both "Both sides"
start_client app_only org.example.Both "Other title"
start_client title_only org.example.Other "Both sides"
write_rules "$WORK/config.ini" "org.example.both,both SIDES"
wait_until "the two-sided rule to close its window" 10 client_closed both
holds_for 1200 never_asked app_only || fail "app_only was asked to close"
never_asked title_only || fail "title_only was asked to close"

echo "--- close on appearance, before the next tick"
write_rules "$WORK/config.ini" "org.example.Appearing,"
closes_before=$(grep -c '^close ' "$WORK/sweeper.out" || true)
start_client appearing org.example.Appearing "Appearing"
wait_until "the appearing window to close" 10 client_closed appearing
grep '^close ' "$WORK/sweeper.out" | tail -n +"$((closes_before + 1))" | grep -q ' news ' ||
  fail "the close did not come from the sweep on appearance"

echo "--- close on a title change into a match"
write_rules "$WORK/config.ini" ",Renamed target"
start_client renamed org.example.Renamed "Before the rename"
holds_for 1200 never_asked renamed || fail "renamed was asked before its rename"
retitle renamed "Renamed target"
wait_until "the renamed window to close" 10 client_closed renamed

echo "--- the lookup table follows title changes and closes"
write_rules "$WORK/config.ini"
start_client looked_up org.example.Lookup "First name"
ask $'find\torg.example.lookup\tfirst name'
handle=$(awk '/^found/ {print $2}' <<<"$ANSWER")
[[ $handle -ge $((0x40000000)) ]] || fail "lookup by app_id and title found '$handle'"
retitle looked_up "Second name"
wait_until "the new title to be known" 5 finds $'find\t*\tsecond name' "$handle"
ask $'find\t*\tfirst name'
[[ $ANSWER == "found 0" ]] || fail "the old title still finds: $ANSWER"
ask list
grep -q "^toplevel $handle .*org.example.Lookup	Second name\$" <<<"$ANSWER" || fail "list: $ANSWER"
ask "close $handle"
[[ $ANSWER == "requested $handle 1" ]] || fail "close by handle: $ANSWER"
wait_until "the looked-up window to close" 10 client_closed looked_up
wait_until "the closed window to leave the table" 5 finds $'find\torg.example.lookup\t*' 0
ask "close $handle"
[[ $ANSWER == "requested $handle 0" ]] || fail "a gone handle was closable: $ANSWER"

echo "--- XWayland windows in the list: a mirror is left alone, another is closed"
start_x_target mirror MirrorClass "Mirror title"
start_x_target x_native XOnlyInWaylandTable "X title"
wait_until "the XWayland windows to be listed" 10 lists $'\tMirror title$' $'\tX title$'
grep -q -i "mirror=1 mirrorclass	Mirror title" <<<"$ANSWER" || fail "mirror not flagged: $ANSWER"
write_rules "$WORK/config.ini" "MirrorClass," "XOnlyInWaylandTable,"
wait_until "the unmirrored X window to close" 10 exited "${X_PID[x_native]}"
holds_for 1200 never_asked mirror || fail "the mirror of an X window was asked to close"

echo "--- the bystander was never asked"
never_asked bystander || fail "the bystander was asked to close"
running "${CLIENT_PID[bystander]}" || fail "the bystander is gone"

echo "--- request to gone (microseconds, as the sweeper saw it)"
awk '/^gone/ {print $3}' "$WORK/sweeper.out" | sort -n | tr '\n' ' '
echo

finish_suite "$SWEEPER_PID" "$POINTER_PID" "$XEV_PID" "${CLIENT_PID[@]}" "${X_PID[@]}"
