#!/bin/bash
# recall_linux.sh <quillfen_recall_probe>
# The Linux claim on a rules file, through the probe: a second start recalls
# the first and ends with 0; a killed holder never blocks a new start; other
# rules files and other users have claims of their own; another user's socket
# in the way, or a knock from another user, never recalls anything; a holder
# that does not answer ends the new start with 1.
set -euo pipefail
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-recall.XXXXXX")
chmod 755 "$WORK"
WORK=$(realpath "$WORK")
cp "$1" "$WORK/probe"
PIDS=()
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for out in "$WORK"/*.out; do [[ -s $out ]] && { echo "--- $out" >&2; cat "$out" >&2; }; done
  exit 1
}
now_ms() { date +%s%3N; }
wait_until() {
  local what=$1 deadline=$(($(now_ms) + $2 * 1000))
  shift 2
  until "$@"; do
    (($(now_ms) < deadline)) || fail "timed out waiting for $what"
    sleep 0.05
  done
}
says() { grep -qx -- "$2" "$WORK/$1.out" 2>/dev/null; }
exited() { ! kill -0 "$1" 2>/dev/null; }

AS_OTHER=()
if [[ $(id -u) -eq 0 ]]; then
  AS_OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# probe <name> <as other user: 0|1> <args...>: a probe in the background with
# stdin held open; its output in $WORK/<name>.out, its pid in PID[name].
declare -A PID
probe() {
  local name=$1 other=$2
  shift 2
  mkfifo "$WORK/$name.in"
  chmod 666 "$WORK/$name.in"
  if [[ $other == 1 ]]; then
    "${AS_OTHER[@]}" "$WORK/probe" "$@" <>"$WORK/$name.in" >"$WORK/$name.out" 2>&1 &
  else
    "$WORK/probe" "$@" <>"$WORK/$name.in" >"$WORK/$name.out" 2>&1 &
  fi
  PID[$name]=$!
  PIDS+=($!)
}
# claim_ends <name> <file> <status>: a start that must end at once with status.
claim_ends() {
  local status=0
  "$WORK/probe" claim "$2" >"$WORK/$1.out" 2>&1 </dev/null || status=$?
  [[ $status -eq $3 ]] || fail "$1 ended with $status, not $3"
}

RULES=$WORK/config.ini
OTHER_RULES=$WORK/other/config.ini
mkdir -p "$WORK/other"

echo "--- a second start recalls the first and ends with 0"
probe first 0 claim "$RULES"
wait_until "the first claim" 5 says first claimed
claim_ends second "$RULES" 0
says second "exit 0" || fail "second: $(cat "$WORK/second.out")"
wait_until "the first copy to be asked to show" 5 says first shown

echo "--- another rules file is another claim"
probe other_file 0 claim "$OTHER_RULES"
wait_until "the claim on another file" 5 says other_file claimed

echo "--- a killed holder never blocks a new start"
kill -KILL "${PID[first]}"
wait "${PID[first]}" 2>/dev/null || true
probe after_kill 0 claim "$RULES"
wait_until "a claim after the holder was killed" 5 says after_kill claimed
claim_ends recall_again "$RULES" 0
wait_until "the new holder to be asked to show" 5 says after_kill shown

echo "--- a holder that never answers: the new start ends with 1"
probe silent_same_user 0 squat "$(id -u)" "$WORK/silent.ini"
wait_until "the silent holder" 5 says silent_same_user squatting
claim_ends unanswered "$WORK/silent.ini" 1
grep -q 'did not answer' "$WORK/unanswered.out" || fail "no line about the silent holder"

if [[ ${#AS_OTHER[@]} -eq 0 ]]; then
  echo "--- another user: skipped, needs root to switch users (setpriv)"
  echo "PASS"
  exit 0
fi

echo "--- another user's copy of the same file has its own claim and recalls nothing"
probe other_user 1 claim "$RULES"
wait_until "the other user's claim" 5 says other_user claimed
holds=$(grep -c '^shown$' "$WORK/after_kill.out")

echo "--- another user knocking at our claim is not answered"
probe knock 1 knock "$(id -u)" "$RULES"
wait_until "the knock to end" 5 exited "${PID[knock]}"
says knock "no answer" || fail "knock: $(cat "$WORK/knock.out")"
[[ $(grep -c '^shown$' "$WORK/after_kill.out") -eq $holds ]] || fail "another user's knock showed the window"

echo "--- another user's socket in our name: we run unguarded, never recalled by it"
probe squatter 1 squat "$(id -u)" "$WORK/squatted.ini"
wait_until "the squatter" 5 says squatter squatting
probe squatted 0 claim "$WORK/squatted.ini"
wait_until "the start beside the squatter" 5 says squatted unguarded

echo "PASS"
