#!/bin/bash
# Quillfen on X11 with 1001 rules that match nothing, among other windows:
#   startup_memory.sh QUILLFEN X11_LAUNCH_TIMED [RUNS] [IDLE_SECONDS] [TARGET [WINDOWS]]
# Prints the medians over RUNS instances of: start to the window mapped,
# resident memory after IDLE_SECONDS, and CPU used over those seconds. With
# TARGET (the tests' quillfen_x11_target) WINDOWS other managed windows (200
# by default) are on the screen meanwhile.
# Goals: <= 150 ms, <= 12 MB, < 0.1 % of one core.
set -uo pipefail
QUILLFEN=$(realpath "$1")
LAUNCH_TIMED=$(realpath "$2")
RUNS=${3:-5}
IDLE=${4:-60}
TARGET=${5:-}
WINDOWS=${6:-200}
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
source "$HERE/../../tests/e2e/x11_mainwindow/x_session.sh"
trap 'stop_x_session; rm -rf "$WORK"' EXIT

median() { sort -g | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

start_x_session || exit 1
if [[ -n $TARGET ]]; then
  "$TARGET" --count "$WINDOWS" --class bench,BenchTarget --title "Bench window" >/dev/null 2>&1 &
  X_PIDS=("$!" "${X_PIDS[@]}")
  # Until the window manager manages them all, at most 10 s.
  for ((i = 0; i < 200; i++)); do
    (($(xprop -root _NET_CLIENT_LIST 2>/dev/null | tr ',' '\n' | grep -c 0x) >= WINDOWS)) && break
    sleep 0.05
  done
  echo "other windows on the screen: $(xprop -root _NET_CLIENT_LIST | tr ',' '\n' | grep -c 0x)"
fi

PIDS=()
STARTS=()
for ((run = 1; run <= RUNS; run++)); do
  dir="$WORK/run$run"
  mkdir -p "$dir"
  cp "$QUILLFEN" "$dir/quillfen"
  {
    echo "[Quillfen]"
    for ((slot = 0; slot <= 1000; slot++)); do echo "$slot=NoSuchClass$slot,No such window $slot"; done
  } >"$dir/config.ini"
  read -r ms pid < <(cd "$dir" && "$LAUNCH_TIMED" "Quillfen V1.00" 5000 ./quillfen) ||
    { echo "run $run: no window" >&2; exit 1; }
  X_PIDS=("$pid" "${X_PIDS[@]}")
  PIDS+=("$pid")
  STARTS+=("$ms")
  echo "run $run: mapped after $ms ms"
done

declare -A TICKS0
for pid in "${PIDS[@]}"; do TICKS0[$pid]=$(cpu_ticks "$pid"); done
sleep "$IDLE"  # the measured interval itself, not a wait for a condition
HZ=$(getconf CLK_TCK)
RSS=()
CPU=()
for pid in "${PIDS[@]}"; do
  RSS+=("$(awk '/VmRSS/{printf "%.2f", $2 / 1024}' "/proc/$pid/status")")
  CPU+=("$(awk -v a="${TICKS0[$pid]}" -v b="$(cpu_ticks "$pid")" -v hz="$HZ" -v s="$IDLE" \
    'BEGIN{printf "%.3f", (b - a) / hz / s * 100}')")
done
echo "rss MB per run: ${RSS[*]}"
echo "cpu % per run: ${CPU[*]}"
printf 'median start to mapped: %s ms (goal <= 150)\n' "$(printf '%s\n' "${STARTS[@]}" | median)"
printf 'median VmRSS after %s s: %s MB (goal <= 12)\n' "$IDLE" "$(printf '%s\n' "${RSS[@]}" | median)"
printf 'median CPU over %s s idle: %s %% of a core (goal < 0.1)\n' "$IDLE" "$(printf '%s\n' "${CPU[@]}" | median)"
