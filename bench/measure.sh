#!/usr/bin/env bash
# Felvaro's running costs beside those of a minimal Qt program with the same menu bar, toolbar and status
# bar that repaints a picture of its view's size every 100 ms (bench/minimal_qt). Each run starts one
# program and takes, in this order:
#   - the time from its start to its first frame on the screen: the middle pixel of the view read every
#     millisecond until it shows a lit colour of the picture (bench/screen_probe);
#   - the CPU time of the program and of the X server over a window of animation (10 s) at the default
#     window size, then again with the window at 1920x1080 (utime + stime of /proc/PID/stat);
#   - its own memory at 1920x1080: RssAnon, and VmRSS beside it, of /proc/PID/status.
# The programs run interleaved, A B A B ..., after one run of each that is not counted, and the table
# gives each figure's median for both and the ratio A / B. Nothing of the script runs during the CPU
# windows but a sleep: the probe is done before the first and only runs again after it.
#
# Usage: bench/measure.sh [OPTION]... PROGRAM [ARGUMENT]...
#   PROGRAM [ARGUMENT]...  A, the program to measure (a felvaro executable), with its arguments
#   --against PROGRAM      B: another build of Felvaro, started with the same arguments, in place of the
#                          minimal Qt program
#   --rounds N             runs of each program (default 5)
#   --seconds S            length of each CPU window (default 10)
#   --settle S             wait before each CPU window, after the frame is shown (default 2)
#   --check                count the program's and the X server's CPU with perf stat as well (needs perf;
#                          perf's own work at each task switch then raises the /proc figures a little)
# The environment reaches every program started (FELVARO_DEVICE=ref bench/measure.sh ...). Each run has a
# fresh XDG_CONFIG_HOME. Without DISPLAY the script starts Xvfb with a 2560x1440 screen; a display of its
# own must be at least 1920x1080. The helpers are built in build/bench.
#
#   scripts/run --version && bench/measure.sh build/run/src/app/felvaro
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
  echo "measure: $*" >&2
  exit 1
}
usage() {
  sed -n '/^# Usage:/,/^set -euo/{/^set/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}" >&2
  exit 2
}

rounds=5
seconds=10
settle=2
check=no
against=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --settle) settle=${2:?}; shift 2 ;;
    --against) against=${2:?}; shift 2 ;;
    --check) check=yes; shift ;;
    --) shift; break ;;
    -h | --help) usage ;;
    -*) usage ;;
    *) break ;;
  esac
done
[[ $# -ge 1 ]] || usage
[[ $rounds =~ ^[1-9][0-9]*$ ]] || fail "--rounds wants a whole number above 0"
program=$(realpath "$1")
shift
arguments=("$@")
[[ -x "$program" ]] || fail "$program is not a program"
[[ -z "$against" || -x "$against" ]] || fail "$against is not a program"
[[ $check == no ]] || command -v perf >/dev/null || fail "--check needs perf"

work=$(mktemp -d "${TMPDIR:-/tmp}/felvaro-measure.XXXXXX")
server_pid=
pid=
cleanup() {
  set +e
  for process in $pid $server_pid; do
    kill "$process" 2>/dev/null
    wait "$process" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$root/scripts/bootstrap"
build="$root/build/bench"
build_jobs=$(nproc)
((build_jobs > 8)) && build_jobs=8
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFELVARO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$build_jobs" --target minimal_qt screen_probe >/dev/null ||
  fail "the helpers do not build (cmake --build $build --target minimal_qt screen_probe)"
probe="$build/bench/screen_probe"
if [[ -n "$against" ]]; then
  reference=$(realpath "$against")
  reference_arguments=("${arguments[@]}")
else
  reference="$build/bench/minimal_qt"
  reference_arguments=()
fi

if [[ -z "${DISPLAY:-}" ]]; then
  # Xvfb picks a free display and writes its number, once it takes connections.
  Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  server_pid=$!
  for ((waited = 0; waited < 200; ++waited)); do
    [[ $(wc -l <"$work/display") -ge 1 ]] && break
    kill -0 "$server_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  read -r number <"$work/display" || fail "Xvfb gave no display number"
  export DISPLAY=:$number
fi
read -r screen_width screen_height < <(xdotool getdisplaygeometry) || fail "no X display at '$DISPLAY'"
((screen_width >= 1920 && screen_height >= 1080)) ||
  fail "the screen of '$DISPLAY' is ${screen_width}x${screen_height}, smaller than 1920x1080"

# The X server of the display: the process holding the socket it listens on.
find_server() {
  local number=${DISPLAY#*:} inode fd
  number=${number%%.*}
  for inode in $(awk -v path="/tmp/.X11-unix/X$number" '$8 == path || $8 == "@" path { print $7 }' /proc/net/unix); do
    fd=$(find /proc/[0-9]*/fd -lname "socket:\[$inode\]" -print -quit 2>/dev/null || true)
    if [[ -n "$fd" ]]; then
      fd=${fd#/proc/}
      echo "${fd%%/*}"
      return
    fi
  done
}
[[ -n "$server_pid" ]] || server_pid_seen=$(find_server)
server=${server_pid:-${server_pid_seen:-}}
[[ -n "$server" ]] || echo "measure: the X server of '$DISPLAY' is not found: its CPU is not measured" >&2

# utime + stime of a process in clock ticks (the name in field 2 may hold spaces: fields after it count).
cpu_ticks() {
  local line fields
  read -r line <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${line##*) }"
  echo $((fields[11] + fields[12]))
}
hz=$(getconf CLK_TCK)

# percent <clock ticks> <microseconds>: that much CPU time over that much time, in % of one core.
percent() { awk -v ticks="$1" -v hz="$hz" -v us="$2" 'BEGIN { printf "%.3f", ticks / hz / (us / 1e6) * 100 }'; }

# perf_percent <csv file> <microseconds>: the same from perf stat's task-clock (milliseconds).
perf_percent() { awk -F, -v us="$2" '$3 == "task-clock" { printf "%.3f", $1 / (us / 1e3) * 100 }' "$1"; }

# cpu_window: the CPU of the program and of the X server over one window, in % of one core; with --check,
# perf's count of the same two beside them (n/a without it). The script only sleeps meanwhile.
cpu_window() {
  local program_before server_before program_after server_after start end server_cpu=n/a
  local perf_program=n/a perf_server=n/a
  program_before=$(cpu_ticks "$pid")
  [[ -z "$server" ]] || server_before=$(cpu_ticks "$server")
  start=${EPOCHREALTIME/./}
  if [[ $check == yes ]]; then
    if [[ -n "$server" ]]; then
      perf stat -x, -e task-clock -p "$server" -o "$work/perf-server.csv" -- sleep "$seconds" &
    fi
    perf stat -x, -e task-clock -p "$pid" -o "$work/perf-program.csv" -- sleep "$seconds"
    wait
  else
    sleep "$seconds"
  fi
  end=${EPOCHREALTIME/./}
  program_after=$(cpu_ticks "$pid") || fail "the program ended during the CPU window"
  [[ -z "$server" ]] || server_after=$(cpu_ticks "$server")
  [[ -z "$server" ]] || server_cpu=$(percent $((server_after - server_before)) $((end - start)))
  if [[ $check == yes ]]; then
    perf_program=$(perf_percent "$work/perf-program.csv" $((end - start)))
    [[ -z "$server" ]] || perf_server=$(perf_percent "$work/perf-server.csv" $((end - start)))
  fi
  echo "$(percent $((program_after - program_before)) $((end - start))) $server_cpu $perf_program $perf_server"
}

stop_program() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# run_once <margins | warm-up> <program> [argument]...: one run, in this shell so that the trap can end
# the program. Sets result to its figures on one line:
#   first-frame-ms, then at the default size and at 1920x1080 each: cpu x-cpu perf-cpu perf-x-cpu view,
#   then rss-anon-kib vm-rss-kib
# A warm-up run ends once the view is found; its result is the view's margins in the window.
run_once() {
  local margins=$1 log="$work/program.log" config start out window first view big_view default_cpu big_cpu
  local probe_margins=()
  shift
  [[ $margins == warm-up ]] || read -r -a probe_margins <<<"$margins"
  config=$(mktemp -d "$work/config.XXXXXX")
  start=${EPOCHREALTIME/./}
  XDG_CONFIG_HOME=$config "$@" >"$log" 2>&1 &
  pid=$!
  out=$("$probe" first-frame "$pid" "$start" "${probe_margins[@]}") ||
    fail "no first frame of $*: $(tail -5 "$log")"
  read -r window first <<<"$out"
  view=$("$probe" view "$window") || fail "no view in the window of $*"
  read -r -a view <<<"$view"
  if [[ $margins == warm-up ]]; then
    stop_program
    rm -rf "$config"
    result="${view[*]:0:4}"
    return
  fi
  sleep "$settle"
  default_cpu=$(cpu_window)
  xdotool windowmove "$window" 0 0
  xdotool windowsize "$window" 1920 1080
  big_view=$("$probe" view "$window" 1920x1080) || fail "the view of $* is not shown at 1920x1080"
  read -r -a big_view <<<"$big_view"
  sleep "$settle"
  big_cpu=$(cpu_window)
  result="$first $default_cpu ${view[4]}x${view[5]} $big_cpu ${big_view[4]}x${big_view[5]}"
  result+=" $(awk '/^RssAnon:/ { a = $2 } /^VmRSS:/ { v = $2 } END { print a, v }' "/proc/$pid/status")"
  stop_program
  rm -rf "$config"
}

# Where the view's middle is: the first run of each program, not counted, finds its margins (and brings
# both programs' files into the page cache alike).
run_once warm-up "$program" "${arguments[@]}"
margins_a=$result
run_once warm-up "$reference" "${reference_arguments[@]}"
margins_b=$result
echo "measure: $rounds rounds of ${seconds} s windows on $DISPLAY (X server ${server:-not found}); machine load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for ((round = 1; round <= rounds; ++round)); do
  echo "measure: round $round A" >&2
  run_once "$margins_a" "$program" "${arguments[@]}"
  echo "A $result" | tee -a "$work/runs" >&2
  echo "measure: round $round B" >&2
  run_once "$margins_b" "$reference" "${reference_arguments[@]}"
  echo "B $result" | tee -a "$work/runs" >&2
done

# median <which> <column>: the median of one column over the runs of A or B.
median() {
  awk -v who="$1" -v column="$2" '$1 == who { print $column }' "$work/runs" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
most_common() {
  awk -v who="$1" -v column="$2" '$1 == who { print $column }' "$work/runs" | sort | uniq -c | sort -rn |
    awk 'NR == 1 { print $2 }'
}
row() {
  local title=$1 column=$2 scale=$3 format=$4 a b
  a=$(median A "$column")
  b=$(median B "$column")
  awk -v t="$title" -v a="$a" -v b="$b" -v s="$scale" -v f="$format" 'BEGIN {
    printf "| %-44s | %10s | %10s | %5s |\n", t, (a == "n/a" ? a : sprintf(f, a / s)),
      (b == "n/a" ? b : sprintf(f, b / s)), (a == "n/a" || b + 0 == 0 ? "n/a" : sprintf("%.2f", a / b)) }'
}

echo
echo "A: $program ${arguments[*]}"
if [[ -n "$against" ]]; then
  echo "B: $reference ${reference_arguments[*]}"
else
  echo "B: the minimal Qt program ($reference)"
fi
echo "$rounds runs each, interleaved; medians; ratio A / B"
echo
printf "| %-44s | %10s | %10s | %5s |\n" figure A B ratio
printf "|%s|%s|%s|%s|\n" "$(printf -- '-%.0s' {1..46})" "------------" "------------" "-------"
row "program CPU, default window (% of a core)" 3 1 "%.2f"
row "X server CPU, default window (% of a core)" 4 1 "%.2f"
row "program CPU, 1920x1080 window (% of a core)" 8 1 "%.2f"
row "X server CPU, 1920x1080 window (% of a core)" 9 1 "%.2f"
row "start to first frame on screen (ms)" 2 1 "%.1f"
row "own (anonymous) memory, 1920x1080 (MiB)" 13 1024 "%.1f"
row "resident memory, 1920x1080 (MiB)" 14 1024 "%.1f"
if [[ $check == yes ]]; then
  row "check: program CPU, default window, perf" 5 1 "%.2f"
  row "check: X server CPU, default window, perf" 6 1 "%.2f"
  row "check: program CPU, 1920x1080 window, perf" 10 1 "%.2f"
  row "check: X server CPU, 1920x1080 window, perf" 11 1 "%.2f"
fi
echo
echo "CPU from utime + stime in ticks of 1/$hz s: one tick is $(awk -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 / hz / s }') % of a core over a window"
echo "views (default, 1920x1080 window): A $(most_common A 7), $(most_common A 12); B $(most_common B 7), $(most_common B 12)"
