#!/bin/bash
# close_latency.sh <sway|kwin> [build folder]
# Request-to-gone time of a close through platform/wayland on a headless
# compositor: 21 windows of our xdg-shell client, closed one at a time by
# handle; the time is what the sweeper measures from sending the request to
# the compositor's report that the toplevel is gone. Prints each time and the
# median, in microseconds. Run by hand (as root or a user; see the e2e
# session for what it starts).
set -euo pipefail
compositor=$1
build=$(realpath "${2:-$(dirname "$0")/../../build/linux}")
# shellcheck source=../../tests/e2e/wayland/wayland_session.sh
source "$(dirname "$0")/../../tests/e2e/wayland/wayland_session.sh" \
  "$build/tests/helpers/wayland" "$compositor" "$build/tests/helpers/x11/quillfen_x11_target" \
  "$build/tests/helpers/wayland/quillfen_reaper"

start_compositor
write_rules "$WORK/config.ini"
# shellcheck disable=SC2119 # no X identities here
start_sweeper
for n in $(seq 1 21); do
  start_client "c$n" "org.example.Latency$n" "Latency $n"
  ask $'find\torg.example.latency'"$n"$'\t*'
  handle=$(awk '/^found/ {print $2}' <<<"$ANSWER")
  ask "close $handle"
  wait_until "window $n to close" 10 client_closed "c$n"
  wait_until "window $n to leave the table" 5 line_in sweeper.out "^gone $handle "
done
times=$(awk '/^gone/ {print $3}' "$WORK/sweeper.out" | sort -n)
echo "$compositor request to gone (us): $(tr '\n' ' ' <<<"$times")"
echo "$compositor median: $(sed -n 11p <<<"$times") us"
kill "$SWEEPER_PID"
wait "$SWEEPER_PID" 2>/dev/null || true
stop_compositor
