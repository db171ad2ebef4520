#!/usr/bin/env bash
# End-to-end sweep on a throwaway Xvfb with openbox: quillfen_sweeper runs one
# tick every 500 ms against config.ini, and windows of our own target helper
# and of real X clients are, or are not, asked to close.
# Usage: x11_sweep.sh <case> <helpers folder>
CASE=$1
HELPERS=$2
# shellcheck source=x11_session.sh
source "$(dirname "$0")/x11_session.sh"
RULES="$WORK/config.ini"

case_matching() {
  write_rules "$RULES" \
    "ClassRuleTarget," \
    ",Title Rule Target" \
    "BothClass,Both Title" \
    ",关闭这个窗口" \
    ",mixed case TITLE" \
    ",Café Menu" \
    ",Hidden Target" \
    ",Renamed Later"
  start_target by_class --class by_class,classruletarget --title "whatever"
  start_target by_title --title "Title Rule Target"
  start_target both --class both,BothClass --title "Both Title"
  start_target class_only_matches --class other,BothClass --title "Other Title" --ignore-close
  start_target title_only_matches --class other,OtherClass --title "Both Title" --ignore-close
  start_target chinese --title "关闭这个窗口"
  start_target case_differs --title "Mixed Case Title"
  start_target longer --title "Mixed Case Title (2)" --ignore-close
  start_target shorter --title "Mixed Case Titl" --ignore-close
  start_target latin1 --title "Café Menu" --wm-name-only
  start_target hidden --title "Hidden Target" --unmapped
  start_target renamed --title "Before Rename" --retitle 2500 "Renamed Later"
  start_target unmatched --title "Nobody Wants Me" --ignore-close
  start_sweeper "$RULES"

  local name
  for name in by_class by_title both chinese case_differs latin1 hidden; do
    wait_until "$name to be asked to close and close" 5 target_closed "$name"
  done
  # The renamed window matches only once its new title is seen.
  never_asked renamed || fail "renamed window asked before its rename"
  wait_until "renamed window to close after its rename" 6 target_closed renamed
  holds_for 1500 never_asked class_only_matches || fail "class alone matched a class+title rule"
  for name in title_only_matches longer shorter unmatched; do
    never_asked "$name" || fail "$name was asked to close"
  done
  stop_sweeper
}

twin_requests_at_least() { (($(cat "$WORK/twin_a.log" "$WORK/twin_b.log" | wc -l) >= $1)); }

case_one_per_tick() {
  # Two windows match; each tick asks exactly one of them.
  write_rules "$RULES" "TwinClass,"
  start_target twin_a --class twin,TwinClass --ignore-close
  start_target twin_b --class twin,TwinClass --ignore-close
  start_sweeper "$RULES"
  wait_until "six close requests" 8 twin_requests_at_least 6
  stop_sweeper
  local gaps
  gaps=$(cat "$WORK/twin_a.log" "$WORK/twin_b.log" | awk '{print $1}' | sort -n |
    awk 'NR > 1 && $1 - last < 300 {print $1 - last} {last = $1}')
  [[ -z $gaps ]] || fail "two close requests in one tick (gaps in ms: $gaps)"
}

case_hand_edit() {
  # "," ends the list: the rule after it is not applied.
  write_rules "$RULES" "," "EditTarget,"
  start_target edited --class edit,EditTarget
  start_sweeper "$RULES"
  holds_for 1600 never_asked edited || fail "a rule after \",\" was applied"
  # Edited by hand while the sweeper runs: seen on the next tick.
  printf '[Quillfen]\r\n0=edittarget,\r\n' >"$RULES"
  wait_until "the edited rule to close the target" 3 target_closed edited
  stop_sweeper
}

managed_at_least() {
  (($(xprop -root _NET_CLIENT_LIST | tr , '\n' | grep -c 0x) >= $1)) || { nudge_wm; false; }
}

case_real_clients() {
  write_rules "$RULES" "XClock," ",XLOGO" ",消息窗口" ",Señal" "QuillfenNoProtocol,"
  xclock >"$WORK/xclock.out" 2>&1 &
  local xclock=$!
  started $xclock
  xlogo >"$WORK/xlogo.out" 2>&1 &
  local xlogo=$!
  started $xlogo
  # xmessage sets only WM_NAME: COMPOUND_TEXT for Chinese, STRING for Latin-1.
  xmessage -title "消息窗口" "compound text title" >"$WORK/xmessage_cn.out" 2>&1 &
  local xmessage_cn=$!
  started $xmessage_cn
  xmessage -title "Señal" "latin-1 title" >"$WORK/xmessage_latin1.out" 2>&1 &
  local xmessage_latin1=$!
  started $xmessage_latin1
  # No WM_DELETE_WINDOW: the request goes through the window manager.
  start_target no_protocol --class np,QuillfenNoProtocol --no-delete-protocol
  start_target survivor --class keep,KeepMe --ignore-close
  wait_until "xclock, xlogo and both xmessages to map" 10 managed_at_least 6
  start_sweeper "$RULES"
  wait_until "xclock to close" 5 exited $xclock
  wait_until "xlogo to close" 5 exited $xlogo
  wait_until "the Chinese xmessage to close" 5 exited $xmessage_cn
  wait_until "the Latin-1 xmessage to close" 5 exited $xmessage_latin1
  wait_until "the window without the protocol to close" 5 target_closed no_protocol
  local status=0
  wait $xclock || status=$?
  [[ $status -eq 0 ]] || fail "xclock ended with $status, not by WM_DELETE_WINDOW"
  running "${TARGET_PID[survivor]}" || fail "an unmatched window closed"
  never_asked survivor || fail "an unmatched window was asked to close"
  stop_sweeper
}

case_churn() {
  write_rules "$RULES" "Churn," ",After Churn"
  start_sweeper "$RULES"
  "$HELPERS/quillfen_x11_churn" 100 10 >"$WORK/churn.out" 2>&1 &
  local churn=$!
  started $churn
  wait_until "ten seconds of churn" 20 exited $churn
  local status=0
  wait $churn || status=$?
  [[ $status -eq 0 ]] || fail "the churn helper ended with $status"
  grep -q '^done' "$WORK/churn.out" || fail "the churn helper did not finish"
  running "$SWEEPER_PID" || fail "the sweeper died during the churn"
  start_target after --title "After Churn"
  wait_until "a target to close after the churn" 5 target_closed after
  stop_sweeper
}

case_bare() {
  # No window manager: the root's children are the top-levels themselves.
  write_rules "$RULES" "XClock," ",Bare Title" ",Bare Hidden"
  xclock >"$WORK/xclock.out" 2>&1 &
  local xclock=$!
  started $xclock
  start_target bare --title "Bare Title"
  start_target bare_hidden --title "Bare Hidden" --unmapped
  start_target bare_unmatched --title "Bare Titles" --ignore-close
  wait_until "xclock to map" 10 bash -c "xwininfo -root -children | grep -q '\"xclock\"'"
  start_sweeper "$RULES"
  wait_until "xclock to close" 5 exited $xclock
  wait_until "the target to close" 5 target_closed bare
  wait_until "the hidden target to close" 5 target_closed bare_hidden
  never_asked bare_unmatched || fail "a window no rule matches was asked to close"
  stop_sweeper
}

case_appearance() {
  # The extra sweep alone, no 500 ms tick: whatever is asked to close was
  # asked because a window appeared or changed its title.
  write_rules "$RULES" ",Appearing Target" ",Renamed Into Rule" ",Stubborn Target"
  start_sweeper "$RULES" --appearance-only
  start_target unmatched --title "Nobody Wants Me" --ignore-close
  start_target appearing --title "Appearing Target"
  wait_until "a matching window to close when it appears" 10 target_closed appearing
  start_target renamed --title "Before Rename" --retitle 1000 "Renamed Into Rule"
  wait_until "a window to close once its title matches" 10 target_closed renamed

  # A window that ignores the request is asked once when it appears, then
  # once per later appearance, and never in between.
  start_target stubborn --title "Stubborn Target" --ignore-close
  wait_until "the stubborn window to be asked" 10 asked stubborn
  local before
  before=$(requests_of stubborn)
  holds_for 1500 bash -c "[[ \$(wc -l <'$WORK/stubborn.log') -eq $before ]]" ||
    fail "the stubborn window was asked again with nothing appearing"
  local n
  for n in 1 2 3; do start_target "other$n" --title "Other $n" --ignore-close; done
  local after
  after=$(requests_of stubborn)
  echo "stubborn window: $before request(s) on appearing, $after after 3 more windows appeared"
  ((after >= before && after <= before + 3)) ||
    fail "$((after - before)) requests for 3 appearances"
  for n in unmatched other1 other2 other3; do
    never_asked "$n" || fail "$n, which no rule matches, was asked to close"
  done
  stop_sweeper
  grep -q 'after 0 ticks' "$WORK/sweeper.out" || fail "the sweeper ran its 500 ms tick"
}

case "$CASE" in
  matching) start_session; case_matching ;;
  one_per_tick) start_session; case_one_per_tick ;;
  hand_edit) start_session; case_hand_edit ;;
  real_clients) start_session; case_real_clients ;;
  churn) start_session; case_churn ;;
  appearance) start_session; case_appearance ;;
  bare) start_session bare; case_bare ;;
  *) fail "unknown case $CASE" ;;
esac
echo "PASS: $CASE"
