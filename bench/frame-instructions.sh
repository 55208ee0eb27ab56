#!/usr/bin/env bash
# Instructions a frame of the devices' benchmark costs, counted by callgrind: repeatable for the same
# binary and input whatever else the machine is doing, so two builds can be compared to the last percent.
#
#   bench/frame-instructions.sh CASE BENCH...
#
# CASE is a benchmark of ref_device_bench ("CubeFrame/640x480", "LitMesh/100000", "HalCubeFrame/640x480");
# each BENCH is a ref_device_bench binary (say, one built before a change and one after). Counts the
# instructions of the calling thread inside DrawFrame (clear, scene, draw, present): the software device
# runs on that thread alone (FELVARO_THREADS=1); the OpenGL device's figure leaves out the driver's threads.
set -euo pipefail
if [[ $# -lt 2 || "$1" == --help ]]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  [[ "${1:-}" == --help ]]
  exit $?
fi
command -v valgrind >/dev/null || { echo "frame-instructions.sh: valgrind is not installed" >&2; exit 1; }
case_name=$1
shift
# The function the case runs: HalCubeFrame is CubeFrame on the other device type.
function_name=${case_name%%/*}
function_name=${function_name#Hal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "instructions frames runs", runs being the calls of the benchmark's function, each of which
# draws one warming frame first (the first clear of a buffer writes all of it; later ones much less).
count() {
  local bench=$1 seconds=$2 out="$work/callgrind.out"
  FELVARO_THREADS=1 valgrind --tool=callgrind --toggle-collect='*DrawFrame*' --callgrind-out-file="$out" \
    "$bench" --benchmark_filter="^${case_name}/" --benchmark_min_time="$seconds" >/dev/null 2>&1
  awk -v wanted="$function_name(" '
    /^fn=|^cfn=/ { if (match($0, /\([0-9]+\)/)) {
                     id = substr($0, RSTART, RLENGTH); rest = substr($0, RSTART + RLENGTH + 1)
                     if (rest != "") name[id] = rest } }
    /^cfn=/ { called = id }
    /^calls=/ { split($0, c, /[= ]/)
                if (name[called] ~ /DrawFrame/) frames += c[2]
                else if (index(name[called], wanted) > 0 && name[called] ~ /benchmark::State/) runs += c[2] }
    /^totals:|^summary:/ { total = $2 }
    END { print total, frames, runs }' "$out"
}

# Two runs of different lengths have the same kind of frames in different numbers; their difference is
# warm frames only: instructions = steady * (frames - runs) + warm * runs, solved for steady. Where both
# runs drew the same frames, the figure is the mean over all of them, comparable only at equal counts
# (SHORT_SECONDS and LONG_SECONDS, 0.02 and 0.2 by default, set the benchmark's minimum time of each run).
for bench in "$@"; do
  read -r total1 frames1 runs1 < <(count "$bench" "${SHORT_SECONDS:-0.02}")
  read -r total2 frames2 runs2 < <(count "$bench" "${LONG_SECONDS:-0.2}")
  [[ -n "${FRAME_INSTRUCTIONS_DEBUG:-}" ]] && echo "$total1 $frames1 $runs1 / $total2 $frames2 $runs2" >&2
  awk -v b="$bench" -v t1="$total1" -v f1="$frames1" -v r1="$runs1" -v t2="$total2" -v f2="$frames2" \
      -v r2="$runs2" 'BEGIN {
    s1 = f1 - r1; s2 = f2 - r2; det = s1 * r2 - s2 * r1
    if (f1 == 0 || f2 == 0) { print b ": no frames were counted" > "/dev/stderr"; exit 1 }
    if (det == 0) {
      # A frame longer than the shorter run (a large mesh under valgrind): both ran the same frames.
      printf "%s\t%.0f instructions a frame, its warming frame included (%d frames)\n", b, t2 / f2, f2
      exit 0
    }
    steady = (t1 * r2 - t2 * r1) / det
    warm = (s1 * t2 - s2 * t1) / det
    printf "%s\t%.0f instructions a frame (%.0f the warming frame; %d and %d frames)\n", b, steady, warm, f1, f2 }'
done
