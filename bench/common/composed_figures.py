#!/usr/bin/env python3
"""composed_figures.py LABEL JSON LABEL JSON

The medians of bench_x11_sweep's tick and lookups in two runs (Google
Benchmark JSON with repetitions), the composed desktop first and X11 alone
second, and their ratio: what the composed_tick.sh scripts print."""
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def median_ms(path, name):
    for run in json.load(open(path))["benchmarks"]:
        if run["run_name"].split("/")[0] == name and run.get("aggregate_name") == "median":
            unit = TO_MS[run["time_unit"]]
            return run["cpu_time"] * unit, run["real_time"] * unit
    raise SystemExit(f"no median for {name} in {path}")


figures = []
for label, path in zip(sys.argv[1::2], sys.argv[2::2]):
    tick, tick_wall = median_ms(path, "BM_SweepTick1001Rules")
    lookups, _ = median_ms(path, "BM_FindWindow1001Times")
    figures.append((tick, lookups))
    print(f"{label:30} tick of 1001 rules: {tick:.3f} ms CPU (wall {tick_wall:.3f} ms), "
          f"1001 lookups alone: {lookups:.3f} ms CPU")
(c_tick, c_look), (x_tick, x_look) = figures
print(f"composed / X11 alone: tick {c_tick / x_tick:.2f}x, lookups {c_look / x_look:.2f}x; "
      f"the native side adds {c_tick - x_tick:.3f} ms per tick")
