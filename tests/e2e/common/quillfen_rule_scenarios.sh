# shellcheck shell=bash
# The rule scenarios every desktop suite of Quillfen itself runs, the desktop
# a parameter: rules by app_id, by title (Chinese) and by both close native
# windows and only those, the same rules close X windows through XWayland,
# and rules that match Quillfen itself (which lead every rule list) never
# close it. After quillfen_window.sh, with Quillfen running; the including
# script defines
#   rules <rule...>                        Quillfen's rules, its own first
#   native_window <name> <app_id> <title> [client options...]
#                                          a native window, once the desktop
#                                          lists it; its close requests go to
#                                          $WORK/<name>.log
#   native_closed <name>, never_asked <name>
#   x_window <name> <class> <title>        an X window (our target), listed
#   x_closed <name>

quillfen_rule_scenarios() {
  echo "--- a rule by app_id (whole string, case folded)"
  native_window by_app_id org.example.ByAppId "Any title"
  native_window longer_app_id org.example.ByAppIdToo "Any title" --ignore-close
  rules "ORG.EXAMPLE.byappid,"
  wait_until "the app_id rule to close its window" 10 native_closed by_app_id
  holds_for 1200 never_asked longer_app_id || fail "a longer app_id was matched"

  echo "--- a rule by title, Chinese"
  native_window by_title org.example.Notes "记事本 - 无标题"
  rules ",记事本 - 无标题"
  wait_until "the title rule to close its window" 10 native_closed by_title

  echo "--- a rule by both: only the window matching both sides"
  native_window both org.example.Both "Both sides"
  native_window app_only org.example.Both "Other title" --ignore-close
  native_window title_only org.example.Other "Both sides" --ignore-close
  rules "org.example.both,both SIDES"
  wait_until "the two-sided rule to close its window" 10 native_closed both
  holds_for 1200 never_asked app_only || fail "app_only was asked to close"
  never_asked title_only || fail "title_only was asked to close"

  echo "--- the same rules close XWayland windows"
  x_window x_by_class XTarget "X target"
  x_window x_by_title XOther "记事本 - 无标题"
  rules "XTarget," ",记事本 - 无标题"
  wait_until "the class rule to close the X window" 10 x_closed x_by_class
  wait_until "the title rule to close the X window" 10 x_closed x_by_title
  grep -q . "$WORK/x_by_title.log" || fail "the X window went without a close request"

  echo "--- rules matching Quillfen itself never closed it"
  holds_for 1000 quiet_and_alive || fail "Quillfen was asked to close by its own rules"
  main_shown || fail "Quillfen's window went"
}
