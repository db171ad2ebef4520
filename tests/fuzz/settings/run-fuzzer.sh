#!/bin/bash
# run-fuzzer.sh FUZZER SEEDS WORKDIR SECONDS
# Fuzzes a copy of the seed corpus for SECONDS; crash inputs land in WORKDIR.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
cp "$seeds"/* "$work/corpus/"
TMPDIR="$work/tmp" exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
  -dict="$(dirname "$0")/ini.dict" \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus"
