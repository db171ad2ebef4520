# shellcheck shell=bash
# Sourced by the appearance benchmarks: figures of a file of latencies in
# milliseconds, one a line ("timeout" for a request that never came).

# summarize <label> <file>: median, 95th percentile, mean and timeouts.
summarize() {
  grep -v timeout "$2" | sort -n | awk -v label="$1" -v timeouts="$(grep -c timeout "$2")" '
    { v[NR] = $1; sum += $1 }
    END {
      if (NR == 0) { printf "%s: no samples\n", label; exit }
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      p95 = v[int(NR * 0.95 + 0.999999)]
      printf "%s: median %7.2f ms, p95 %7.2f ms, mean %7.2f ms (%d samples, %d timeouts)\n",
        label, median, p95, sum / NR, NR, timeouts }'
}

median_of() {
  grep -v timeout "$1" | sort -n | awk '{ v[NR] = $1 }
    END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio_of_medians <slow file> <fast file>
ratio_of_medians() {
  awk -v slow="$(median_of "$1")" -v fast="$(median_of "$2")" \
    'BEGIN { printf "ratio of medians, tick only / with appearance: %.1fx\n", slow / fast }'
}
