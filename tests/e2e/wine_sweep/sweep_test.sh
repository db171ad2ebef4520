#!/bin/bash
# The rule sweep under Wine against real windows: Wine's notepad closed by a
# class-only rule, a window with a Chinese title closed by a title-only rule,
# a window that ignores WM_CLOSE asked again on every 500 ms tick, and no rule
# after a "," slot applied. The rules are read from a GBK config.ini with CRLF
# line ends beside the sweeper.
# usage: sweep_test.sh SWEEPER_EXE TARGET_EXE WORK_DIR
set -euo pipefail
sweeper_exe=$1 target_exe=$2 work=$3
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"

readonly zh_title="烦人的广告窗口"
readonly stubborn_title="不肯关闭的窗口"
readonly notepad_title='^\(未命名\) - 记事本$'

notepad_shown() { xdotool search --onlyvisible --name "$notepad_title" >/dev/null 2>&1; }
notepad_gone() { ! notepad_shown; }

start_display
start_wine
warm_up

wine notepad >/dev/null 2>&1 &
wait_for 60 "Wine's notepad" notepad_shown
start_target zh --class QuillfenZh --title "$zh_title" --at 100,100,320,200
start_target stubborn --class QuillfenStubborn --title "$stubborn_title" --ignore-close \
  --at 500,100,320,200

mkdir -p "$run/bin"
cp "$sweeper_exe" "$run/bin/quillfen_sweeper.exe"
# Slot 3 holds ",": the tick ends there, so the warm-up window named by slot 4
# must never be asked to close.
printf '[Quillfen]\r\n0=Notepad,\r\n1=,%s\r\n2=,%s\r\n3=,\r\n4=,warm-up\r\n' \
  "$zh_title" "$stubborn_title" |
  iconv -f UTF-8 -t GBK >"$run/bin/config.ini"

swept_at=$(now_ms)
wine "$run/bin/quillfen_sweeper.exe" >"$run/sweeper.out" 2>&1 &
wait_for 30 "the sweeper to start" file_has "$run/sweeper.out" '^ready '

wait_for 10 "notepad to close on the class rule" notepad_gone
echo "notepad closed $(($(now_ms) - swept_at)) ms after the sweeper started"
wait_for 10 "the Chinese-titled window to close on the title rule" \
  file_has "$run/zh.log" '^destroyed'
echo "Chinese-titled window closed $(($(now_ms) - swept_at)) ms after the sweeper started"
[[ $(grep -c '^close ' "$run/zh.log") -ge 1 ]] || fail "the Chinese-titled window got no WM_CLOSE"

# The stubborn window: count the requests during 3 s from the first one.
wait_for 10 "a first WM_CLOSE for the window that ignores it" \
  file_has "$run/stubborn.log" '^close '
first=$(grep -m1 '^close ' "$run/stubborn.log" | cut -d' ' -f2)
closes_since() {
  awk -v from="$1" '$1 == "close" && $2 >= from { n++ } END { print n + 0 }' "$run/stubborn.log"
}
past_three_seconds() { (($(closes_since $((first + 3000))) >= 1)); }
wait_for 10 "requests to go on past 3 s" past_three_seconds
in_window=$(($(closes_since "$first") - $(closes_since $((first + 3000)))))
gaps=$(awk '$1 == "close" { if (seen) print $2 - last; last = $2; seen = 1 }' "$run/stubborn.log" |
  sort -n)
median_gap=$(awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }' <<<"$gaps")
echo "ignored window: $in_window requests in 3 s, median gap ${median_gap} ms," \
  "gaps: $(tr '\n' ' ' <<<"$gaps")"
((in_window >= 4 && in_window <= 7)) || fail "expected 4-7 requests in 3 s, got $in_window"
((median_gap >= 400 && median_gap <= 650)) || fail "median gap $median_gap ms is not near 500 ms"
file_has "$run/stubborn.log" '^destroyed' && fail "the window that ignores WM_CLOSE was destroyed"

file_has "$run/warm-up.log" '^close ' && fail "a rule after \",\" was applied"
echo "PASS"
