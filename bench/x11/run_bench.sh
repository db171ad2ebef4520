#!/usr/bin/env bash
# The X11 sweep benchmark: Xvfb with openbox and 200 managed windows; one sweep
# tick of 1001 rules that match nothing, against one `xdotool search --class`
# on the same display; then the CPU an idle sweeper with 1001 rules uses.
# Usage: bench/x11/run_bench.sh <build folder> [idle seconds, default 60]
BUILD=$(cd "$1" && pwd)
IDLE_SECONDS=${2:-60}
HELPERS=$BUILD/tests/helpers/x11
# shellcheck source-path=SCRIPTDIR source=../../tests/e2e/x11_sweep/x11_session.sh
source "$(dirname "$0")/../../tests/e2e/x11_sweep/x11_session.sh"

managed_at_least() {
  (($(xprop -root _NET_CLIENT_LIST | tr , '\n' | grep -c 0x) >= $1)) || { nudge_wm; false; }
}

start_session managed
"$HELPERS/quillfen_x11_target" --count 200 --class bench,BenchTarget --title "Bench window" \
  --ignore-close >"$WORK/windows.out" 2>&1 &
started $!
wait_until "200 managed windows" 60 managed_at_least 200
echo "display $DISPLAY: $(xwininfo -root -tree | grep -c '0x') windows, 200 clients under openbox"

export QUILLFEN_BENCH_DIR=$WORK
"$BUILD/bench/x11/bench_x11_sweep" --benchmark_repetitions=15 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$WORK/bench.json" 2>"$WORK/bench.err" ||
  fail "benchmark failed"

# xdotool's search walks every window and reads its properties: median CPU
# and wall time of the whole process over 15 runs.
python3 - "$WORK/bench.json" <<'PY'
import json, os, statistics, subprocess, sys, time

runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name, field):
    for run in runs:
        if run["run_name"].split("/")[0] == name and run.get("aggregate_name") == "median":
            return run[field], run["time_unit"]
    raise SystemExit(f"no median for {name}")

to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
tick_cpu, unit = median("BM_SweepTick1001Rules", "cpu_time")
tick_cpu *= to_ms[unit]
tick_real, unit = median("BM_SweepTick1001Rules", "real_time")
tick_real *= to_ms[unit]
lookups_cpu, unit = median("BM_FindWindow1001Times", "cpu_time")
lookups_cpu *= to_ms[unit]
rescan_real, unit = median("BM_FindWindowAfterChange", "real_time")
rescan_real *= to_ms[unit]

cpu, wall = [], []
for _ in range(15):
    start = time.monotonic()
    child = subprocess.Popen(["xdotool", "search", "--class", "NoSuchClass"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    wall.append((time.monotonic() - start) * 1e3)
    cpu.append((usage.ru_utime + usage.ru_stime) * 1e3)
xdo_cpu, xdo_wall = statistics.median(cpu), statistics.median(wall)

print(f"sweep tick, 1001 rules, median CPU      {tick_cpu:8.3f} ms  (wall {tick_real:.3f} ms)")
print(f"  of which 1001 lookups, median CPU      {lookups_cpu:8.3f} ms")
print(f"one full rescan of the server, median    {rescan_real:8.3f} ms wall")
print(f"xdotool search --class, median CPU       {xdo_cpu:8.3f} ms  (wall {xdo_wall:.3f} ms)")
print(f"ratio xdotool / tick                     {xdo_cpu / tick_cpu:8.1f}x CPU, "
      f"{xdo_wall / tick_real:.1f}x wall")
print(f"ratio xdotool / the tick's 1001 lookups  {xdo_cpu / lookups_cpu:8.1f}x CPU")
PY

# The idle sweeper: 1001 rules, nothing changes on the screen.
"$HELPERS/quillfen_sweeper" "$WORK/config.ini" >"$WORK/sweeper.out" 2>&1 &
SWEEPER_PID=$!
started $SWEEPER_PID
wait_until "the sweeper to connect" 10 ready_line sweeper
sleep 2  # past the first tick, which builds the window table
ticks() { awk '{print $14 + $15}' "/proc/$SWEEPER_PID/stat"; }
before=$(ticks)
sleep "$IDLE_SECONDS"
after=$(ticks)
running "$SWEEPER_PID" || fail "the sweeper died"
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$IDLE_SECONDS" 'BEGIN {
  printf "idle sweeper, 1001 rules, %d s: %.2f s CPU (%.2f%% of one core)\n", s, t / hz, 100 * t / hz / s }'
stop_sweeper
