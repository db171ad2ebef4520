#!/bin/bash
# Runs the Windows settings benchmark under Wine with code page 936 and prints
# the medians of our walk and kernel32's, and their ratio.
# Usage: bench/settings/run-wine-bench.sh [windows build folder, default build/windows]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/windows}
exe=$build/bench/settings/bench_settings_wine.exe
if [[ ! -x $exe ]]; then
  echo "no $exe: cmake --preset windows && cmake --build --preset windows --target bench_settings_wine" >&2
  exit 1
fi
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 "$repo/cmake/wine-run.sh" "$exe"
