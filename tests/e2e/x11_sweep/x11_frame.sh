#!/usr/bin/env bash
# The picker's inverted frame on a real screen: one call inverts exactly the
# 3-pixel band inside the window's visible frame bounds, a second call puts
# every pixel back. "managed" runs under openbox (bounds grown by the frame
# extents), "bare" without a window manager (the window's own outer edge).
# Usage: x11_frame.sh managed|bare <helpers folder>
CASE=$1
HELPERS=$2
# shellcheck source=x11_session.sh
source "$(dirname "$0")/x11_session.sh"
BAND=3

shot() { import -window root "$WORK/$1.png"; }

differing() { compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true; }

screen_settled() {
  shot settle_a
  sleep 0.2
  shot settle_b
  [[ $(differing settle_a settle_b) == 0 ]]
}

extents_known() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }

# The bounds as xwininfo and xprop see them: left top right bottom.
expected_bounds() {
  local id=$1 x y w h
  x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
  w=$(xwininfo -id "$id" | awk '/Width:/ {print $NF}')
  h=$(xwininfo -id "$id" | awk '/Height:/ {print $NF}')
  if [[ $CASE == managed ]]; then
    local l r t b
    read -r l r t b < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
  else
    echo "$x $y $((x + w)) $((y + h))"
  fi
}

# The screen as it should look after one call: `before` with the four bands
# negated, the top and bottom ones full width, the sides between them.
expected_after() {
  local l=$1 t=$2 r=$3 b=$4
  local w=$((r - l)) h=$((b - t))
  convert "$WORK/before.png" \
    -region "${w}x${BAND}+${l}+${t}" -negate \
    -region "${w}x${BAND}+${l}+$((b - BAND))" -negate \
    -region "${BAND}x$((h - 2 * BAND))+${l}+$((t + BAND))" -negate \
    -region "${BAND}x$((h - 2 * BAND))+$((r - BAND))+$((t + BAND))" -negate \
    +region "$WORK/expected.png"
}

if [[ $CASE == managed ]]; then start_session; else start_session bare; fi
start_target framed --title "Frame Target"
id=${TARGET_ID[framed]}
[[ $CASE == managed ]] && wait_until "openbox to set the frame extents" 10 extents_known "$id"
wait_until "the screen to settle" 10 screen_settled

read -r l t r b < <(expected_bounds "$id")
shot before
probe=$("$HELPERS/quillfen_frame_probe" "$id")
shot after
[[ $probe == "bounds $l $t $r $b" ]] || fail "probe said '$probe', xwininfo/xprop say $l $t $r $b"

changed=$(differing before after)
band=$((2 * BAND * (r - l) + 2 * BAND * (b - t - 2 * BAND)))
[[ $changed == "$band" ]] || fail "one call changed $changed pixels, the band has $band"
expected_after "$l" "$t" "$r" "$b"
wrong=$(differing expected after)
[[ $wrong == 0 ]] || fail "$wrong pixels differ from the band inverted in place"

"$HELPERS/quillfen_frame_probe" "$id" >/dev/null
shot restored
left=$(differing before restored)
[[ $left == 0 ]] || fail "a second call left $left pixels changed"

# Handle 0 and a window that no longer exists draw nothing.
kill "${TARGET_PID[framed]}"
wait_until "the target to go" 5 target_closed framed
"$HELPERS/quillfen_frame_probe" "$id" >/dev/null
"$HELPERS/quillfen_frame_probe" 0 >/dev/null
wait_until "the screen to settle without the target" 10 screen_settled
shot gone_before
"$HELPERS/quillfen_frame_probe" "$id" >/dev/null
shot gone_after
[[ $(differing gone_before gone_after) == 0 ]] || fail "a stale handle drew a frame"
echo "PASS: frame $CASE"
