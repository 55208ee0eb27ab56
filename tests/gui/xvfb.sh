#!/usr/bin/env bash
# A virtual X display for the GUI tests, shared by one test run and told apart from others by its
# state folder.
#   xvfb.sh start <state folder>          starts Xvfb on a free display; <folder>/display holds its number
#   xvfb.sh stop <state folder>           stops it
#   xvfb.sh run <state folder> cmd...     runs the command on that display
set -euo pipefail

command=${1:?start, stop or run}
state=${2:?state folder}
display_file="$state/display"
pid_file="$state/xvfb.pid"

running() {
  [[ -f "$pid_file" ]] && kill -0 "$(cat "$pid_file")" 2>/dev/null
}

# Xvfb's keymap, like the desktops' default ones, binds the Scroll_Lock key to no modifier, so the key
# never lights the keyboard's Scroll Lock indicator; a desktop whose Scroll Lock works has the key in a
# modifier map ("add mod3 = Scroll_Lock" in xmodmap's words). The test display gets that binding.
bind_scroll_lock() {
  xkbcomp "$1" "$state/keymap.xkb" 2>/dev/null
  sed -i 's/^\( *\)modifier_map Mod2 { <NMLK> };/&\n\1modifier_map Mod3 { <SCLK> };/' "$state/keymap.xkb"
  xkbcomp "$state/keymap.xkb" "$1" 2>/dev/null
}

case "$command" in
start)
  mkdir -p "$state"
  if running && [[ -s "$display_file" ]] && xdpyinfo -display ":$(cat "$display_file")" >/dev/null 2>&1; then
    exit 0 # still up from an earlier setup of this run
  fi
  rm -f "$display_file" "$state/display.new"
  # Xvfb picks a free display number itself and writes it to descriptor 3; setsid and the redirections
  # detach it from CTest, which would otherwise wait for its output to end.
  setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 \
    3>"$state/display.new" </dev/null >"$state/xvfb.log" 2>&1 &
  echo $! >"$pid_file"
  for _ in $(seq 1 100); do
    if [[ -s "$state/display.new" ]] && xdpyinfo -display ":$(tr -d '[:space:]' <"$state/display.new")" >/dev/null 2>&1; then
      tr -d '[:space:]' <"$state/display.new" >"$display_file"
      rm -f "$state/display.new"
      bind_scroll_lock ":$(cat "$display_file")"
      echo "Xvfb on :$(cat "$display_file")"
      exit 0
    fi
    running || break
    sleep 0.1
  done
  echo "xvfb.sh: Xvfb did not come up:" >&2
  cat "$state/xvfb.log" >&2 || true
  exit 1
  ;;
stop)
  if running; then
    kill "$(cat "$pid_file")"
  fi
  rm -f "$display_file" "$pid_file" "$state/display.new"
  ;;
run)
  shift 2
  [[ -s "$display_file" ]] || { echo "xvfb.sh: no display in $state" >&2; exit 1; }
  DISPLAY=":$(cat "$display_file")" exec "$@"
  ;;
*)
  echo "xvfb.sh: unknown command $command" >&2
  exit 2
  ;;
esac
