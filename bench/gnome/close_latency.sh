#!/usr/bin/env bash
# Close request to window gone on a headless GNOME Shell 43 with the window
# bridge extension: ROUNDS times, a native window (our xdg-shell client) and
# an XWayland window (xlogo) are opened, asked to close through
# platform/gnome, and timed from the request to the extension's
# WindowClosed (the sweeper's "gone" line). Prints min, median and max.
# Usage: close_latency.sh <sweeper> <wayland client> <extension folder> [rounds]
SWEEPER=$1
WL_CLIENT=$2
EXTENSION=$3
ROUNDS=${4:-15}
# shellcheck source=../../tests/e2e/gnome_shell/gnome_session.sh
source "$(dirname "$0")/../../tests/e2e/gnome_shell/gnome_session.sh"

prepare_session "$EXTENSION"
start_sweeper "$SWEEPER" --wait-ms 60000
start_shell
wait_until "the sweeper to find the extension" 30 sweeper_ready

# close_one <class> <title> <command...>: prints the microseconds from the
# request to the window's WindowClosed.
close_one() {
  local class=$1 title=$2 handle
  shift 2
  env "$MARK" "$@" >/dev/null 2>&1 7>&- &
  started $!
  wait_until "$title to be listed" 20 listed "$class" "$title"
  handle=$(handle_of "$class" "$title")
  local before
  before=$(wc -l <"$WORK/sweeper.out")
  printf 'close %s\n' "$handle" >&7
  wait_until "$title to be gone" 20 reply_after "$before" "^gone $handle "
  tail -n +"$((before + 1))" "$WORK/sweeper.out" | awk -v h="$handle" '$1 == "gone" && $2 == h {print $3; exit}'
}

summary() {
  sort -n | awk -v what="$1" '{t[NR] = $1}
    END {printf "%-9s %2d windows: min %.1f ms, median %.1f ms, max %.1f ms\n",
         what, NR, t[1] / 1000, t[int((NR + 1) / 2)] / 1000, t[NR] / 1000}'
}

for ((n = 0; n < ROUNDS; n++)); do
  close_one org.quillfen.bench "Native $n" "$WL_CLIENT" --app-id org.quillfen.bench --title "Native $n"
done | summary native
for ((n = 0; n < ROUNDS; n++)); do
  close_one XLogo xlogo xlogo
done | summary XWayland
stop_session
