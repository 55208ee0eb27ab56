#!/usr/bin/env bash
# The software device's cases at FELVARO_THREADS=1, 2, 4, 8 and all (unset: one thread per core), for one
# or more ref_device_bench binaries run interleaved (say, one built before a change and one after), so that
# the machine's load falls on all of them alike.
#
#   bench/thread-scaling.sh [-r ROUNDS] [-f FILTER] BENCH...
#
# FILTER is a benchmark filter (default '^(LitMesh/1000000|CubeFrame/3840x2160)/'); each of ROUNDS rounds
# (default 3) runs every binary at every thread count once, 7 repetitions each. Prints, for each case,
# thread count and binary, the median over the rounds of the runs' median wall and CPU times, and the
# speed-up of the wall time over the same binary on one thread.
set -euo pipefail
rounds=3
filter='^(LitMesh/1000000|CubeFrame/3840x2160)/'
while getopts "r:f:h" option; do
  case $option in
    r) rounds=$OPTARG ;;
    f) filter=$OPTARG ;;
    *) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || { sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

for ((round = 1; round <= rounds; ++round)); do
  for threads in 1 2 4 8 all; do
    for bench in "$@"; do
      if [[ $threads == all ]]; then
        output=$(env -u FELVARO_THREADS "$bench" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null)
      else
        output=$(FELVARO_THREADS=$threads "$bench" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null)
      fi
      # name,iterations,real_time,cpu_time,...: keep the medians, named by the case alone.
      echo "$output" | awk -F, -v t="$threads" -v b="$bench" '$1 ~ /_median"?$/ {
        name = $1; gsub(/"/, "", name); sub(/\/repeats.*/, "", name); split(name, parts, "/")
        printf "%s/%s\t%s\t%s\t%s\t%s\n", parts[1], parts[2], t, b, $3, $4 }' >>"$results"
    done
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

printf "%-22s %-7s %-40s %12s %12s %8s\n" case threads binary "wall ms" "cpu ms" speed-up
awk -F'\t' '
  function median(list,   values, n, i, j, v) {
    n = split(list, values, " ")
    for (i = 2; i <= n; ++i) {
      v = values[i] + 0
      for (j = i - 1; j >= 1 && values[j] + 0 > v; --j) values[j + 1] = values[j]
      values[j + 1] = v
    }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2 }
  { key = $1 SUBSEP $2 SUBSEP $3; wall[key] = wall[key] " " $4; cpu[key] = cpu[key] " " $5
    if (!($1 in seenCase)) { seenCase[$1] = 1; cases[++caseCount] = $1 }
    if (!($3 in seenBench)) { seenBench[$3] = 1; benches[++benchCount] = $3 } }
  END {
    threadCount = split("1 2 4 8 all", threads, " ")
    for (c = 1; c <= caseCount; ++c) for (b = 1; b <= benchCount; ++b) {
      one = median(wall[cases[c] SUBSEP "1" SUBSEP benches[b]])
      for (t = 1; t <= threadCount; ++t) {
        key = cases[c] SUBSEP threads[t] SUBSEP benches[b]
        if (!(key in wall)) continue
        w = median(wall[key])
        printf "%-22s %-7s %-40s %12.3f %12.3f %7.1fx\n", cases[c], threads[t], benches[b], w, median(cpu[key]), one / w
      } } }' "$results"
