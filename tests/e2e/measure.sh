#!/usr/bin/env bash
# Figures of the running program, not a test: the time from start to the first frame on the screen, the
# resident memory after 10 s, and the CPU time used over 10 s of animation with an 800 by 600 view.
# Needs an X display (Xvfb will do), xdotool and ImageMagick:
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/e2e/measure.sh build/run/src/app/felvaro
set -euo pipefail
program=${1:?usage: measure.sh <path of felvaro>}
config=$(mktemp -d)
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$config"' EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
fail() { echo "measure: $*" >&2; exit 1; }
# Pixels of the window's area of the screen, one "x,y: ... #rrggbb" line each (ImageMagick's text format).
pixels() { import -window root -crop "$1" -depth 8 txt:- 2>/dev/null | tail -n +2; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

start=$(now_ms)
XDG_CONFIG_HOME=$config "$program" &
pid=$!
window=
until [[ -n "$window" ]]; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  (( $(now_ms) - start < 20000 )) || fail "no window"
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name ' - Felvaro$' 2>/dev/null | head -1 || true)
done
# First frame: the window's middle column crosses the view's dark grey and the cube in it.
frame_shown() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local column
  column=$(pixels "1x${HEIGHT}+$(( X + WIDTH / 2 ))+${Y}" | awk '{ print $3 }')
  grep -q '#545454' <<<"$column" && grep -v '#545454' <<<"$column" | grep -qiE '#[0-9a-f]{4}[c-f][0-9a-f]'
}
until frame_shown; do (( $(now_ms) - start < 20000 )) || fail "no frame"; done
first_frame=$(( $(now_ms) - start ))

# The view's height is the number of dark-grey pixels in the window's left-most column.
view_height() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  pixels "1x${HEIGHT}+$(( X + 2 ))+${Y}" | grep -c '#545454' || true
}
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowsize "$window" 800 $(( 600 + HEIGHT - $(view_height) ))
resized=$(now_ms)
until [[ $(view_height) -eq 600 ]]; do (( $(now_ms) - resized < 5000 )) || fail "the view is not 800x600"; done

wait_ms=$(( start + 10000 - $(now_ms) ))
(( wait_ms > 0 )) && sleep "$(awk -v ms="$wait_ms" 'BEGIN { print ms / 1000 }')"
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")

before=$(cpu_ticks)
sleep 10
after=$(cpu_ticks)
cpu_percent=$(awk -v t=$(( after - before )) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t / hz / 10 * 100 }')

echo "first frame on screen after: ${first_frame} ms (found by polling screenshots)"
echo "resident memory after 10 s:  $(( rss_kb / 1024 )) MiB (${rss_kb} kB)"
echo "CPU over 10 s at 800x600:    ${cpu_percent} % of one core"
