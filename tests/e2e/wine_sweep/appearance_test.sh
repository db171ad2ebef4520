#!/bin/bash
# The extra sweep on appearance under Wine, with the sweeper's 500 ms tick
# taken out (--appearance-only): a window a rule matches is asked to close as
# it appears, a window that ignores the request is asked once per appearance
# and never in between, and a window no rule matches is never touched. Wine
# 8.0 tells other processes of window creation only (no EVENT_OBJECT_SHOW, no
# EVENT_OBJECT_NAMECHANGE): a title change is checked to wait for the tick,
# which then closes the window.
# usage: appearance_test.sh SWEEPER_EXE TARGET_EXE WORK_DIR
set -euo pipefail
sweeper_exe=$1 target_exe=$2 work=$3
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"

closes() { grep -c '^close ' "$run/$1.log" 2>/dev/null || true; }
# launch NAME ARGS...: a target that may be closed before it says it is ready.
launch() {
  local name=$1
  shift
  wine "$target_exe" --log "$(win_path "$run/$name.log")" "$@" >"$run/$name.out" 2>&1 &
}
start_sweeper() {
  wine "$run/bin/quillfen_sweeper.exe" "$@" >"$run/sweeper.out" 2>&1 &
  sweeper_pid=$!
  wait_for 30 "the sweeper to start" file_has "$run/sweeper.out" '^ready '
}

start_display
start_wine
warm_up
mkdir -p "$run/bin"
cp "$sweeper_exe" "$run/bin/quillfen_sweeper.exe"
printf '[Quillfen]\r\n0=,%s\r\n1=,%s\r\n2=,%s\r\n' "出现就关闭" "Stubborn Target" "Renamed Into Rule" |
  iconv -f UTF-8 -t GBK >"$run/bin/config.ini"
start_sweeper --appearance-only

start_target unmatched --class QuillfenUnmatched --title "Nobody Wants Me" --ignore-close
launch appearing --class QuillfenAppearing --title "出现就关闭"
wait_for 20 "a matching window to close as it appears" file_has "$run/appearing.log" '^destroyed'

start_target stubborn --class QuillfenStubborn --title "Stubborn Target" --ignore-close
wait_for 20 "the stubborn window to be asked" file_has "$run/stubborn.log" '^close '
before=$(closes stubborn)
held_until=$((SECONDS + 2))
while ((SECONDS < held_until)); do
  (($(closes stubborn) == before)) || fail "the stubborn window was asked again with nothing appearing"
  sleep 0.1
done
for n in 1 2 3; do
  start_target "other$n" --class "QuillfenOther$n" --title "Other $n" --ignore-close --at $((100 + 60 * n)),400,200,120
done
after=$(closes stubborn)
echo "stubborn window: $before request(s) on appearing, $after after 3 more windows appeared"
((after <= before + 3)) || fail "$((after - before)) requests for 3 appearances"

start_target renamed --class QuillfenRenamed --title "Before Rename" --retitle 300 "Renamed Into Rule"
wait_for 20 "the rename" file_has "$run/renamed.log" '^retitled'
held_until=$((SECONDS + 2))
while ((SECONDS < held_until)); do
  file_has "$run/renamed.log" '^close ' && break
  sleep 0.1
done
if file_has "$run/renamed.log" '^close '; then
  echo "this Wine reports title changes: the renamed window was closed without the tick"
else
  echo "as documented for Wine 8.0: no title-change event, the rename waits for the tick"
  kill "$sweeper_pid"
  start_sweeper --appearance
  wait_for 10 "the tick to close the renamed window" file_has "$run/renamed.log" '^destroyed'
fi

for name in unmatched other1 other2 other3; do
  file_has "$run/$name.log" '^close ' && fail "$name, which no rule matches, was asked to close"
done
echo "PASS"
