#!/bin/bash
# The picker's inverted frame under Wine: one InvertWindowFrame call inverts
# exactly the 3-pixel band along the inside of the target's window rectangle
# (Wine has no extended frame bounds), and a second call restores every pixel.
# usage: frame_test.sh FRAME_PROBE_EXE TARGET_EXE WORK_DIR
set -euo pipefail
probe_exe=$1 target_exe=$2 work=$3
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"

readonly band=3

shoot() { import -window root "$1"; }
changed_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Waits until two screenshots 200 ms apart agree, so that nothing is still
# being painted when the reference is taken; leaves the last one in $1.
shoot_settled() {
  local out=$1 last=$run/settle.png
  shoot "$last"
  settled() {
    sleep 0.2
    shoot "$out"
    local diff
    diff=$(changed_pixels "$last" "$out")
    cp "$out" "$last"
    [[ $diff == 0 ]]
  }
  wait_for 20 "the screen to settle" settled
}

start_display
start_wine
warm_up

start_target framed --class QuillfenFramed --title "framed" --at 200,150,400,300
hwnd=$(grep -m1 '^ready ' "$run/framed.log" | cut -d' ' -f2)
mkdir -p "$run/flags"
wine "$probe_exe" "$hwnd" "$(win_path "$run/flags")" >"$run/probe.out" 2>&1 &
wait_for 30 "the frame probe" file_has "$run/probe.out" '^ready'
shoot_settled "$run/before.png"

touch "$run/flags/draw1"
wait_for 10 "the first frame" file_has "$run/probe.out" '^drawn 1 '
read -r _ _ dwm left top right bottom < <(grep -m1 '^drawn 1 ' "$run/probe.out" | tr -d '\r')
echo "frame drawn: extended frame bounds answer $dwm, window rectangle" \
  "$left,$top - $right,$bottom"
((right - left > 2 * band && bottom - top > 2 * band)) || fail "window rectangle too small"

# The expected screen: the reference with the band, and only the band, negated.
convert "$run/before.png" \( "$run/before.png" -negate \) \
  \( -size 1280x800 xc:black +antialias \
     -fill white -draw "rectangle $left,$top $((right - 1)),$((bottom - 1))" \
     -fill black -draw "rectangle $((left + band)),$((top + band)) $((right - band - 1)),$((bottom - band - 1))" \) \
  -composite "$run/expected.png"
band_pixels=$(changed_pixels "$run/before.png" "$run/expected.png")
width=$((right - left)) height=$((bottom - top))
((band_pixels == 2 * band * (width + height) - 4 * band * band)) ||
  fail "the band is not wholly on the screen ($band_pixels pixels)"
shows_expected() {
  shoot "$run/after.png"
  [[ $(changed_pixels "$run/expected.png" "$run/after.png") == 0 ]]
}
wait_for 10 "exactly the $band-pixel band ($band_pixels pixels) to be inverted" shows_expected
echo "first call inverted exactly the $band_pixels pixels of the band"

touch "$run/flags/draw2"
wait_for 10 "the second frame" file_has "$run/probe.out" '^drawn 2 '
restored() {
  shoot "$run/restored.png"
  [[ $(changed_pixels "$run/before.png" "$run/restored.png") == 0 ]]
}
wait_for 10 "the second call to restore the screen" restored
echo "second call restored every pixel"
touch "$run/flags/quit"
echo "PASS"
