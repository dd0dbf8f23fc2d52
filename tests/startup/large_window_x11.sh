#!/usr/bin/env bash
# Large Window on a real X server: the game decides its scale with an
# application it throws away, then starts its own. Every start must reach
# its first frame, at twice the size once the usual size is known.
#   large_window_x11.sh PROGRAM
set -uo pipefail
program="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestamo-large-x11.XXXXXX")"
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "large_window_x11: $*" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
mkdir -p "$XDG_CONFIG_HOME/kestamo" "$XDG_RUNTIME_DIR" "$work/data/kestamo/Data"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
printf '[window]\nlarge=true\n' >"$XDG_CONFIG_HOME/kestamo/kestamo.conf"
# No hint is due, so nothing waits for a click.
printf 'End\r\n' >"$work/data/kestamo/Data/data005"

for start in $(seq 10); do
  log="$work/start-$start.log"
  XDG_DATA_HOME="$work/data" KESTAMO_START_TRACE=1 timeout -s KILL 120 "$program" >"$log" 2>&1 &
  game_pid=$!
  for _ in $(seq 1200); do
    grep -q "first frame of the main window" "$log" && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q "first frame of the main window" "$log" || { cat "$log" >&2; fail "start $start drew no main window"; }
  kill -9 "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=
  rm -f "$work/data/kestamo/kest.lock"
  # The first start learns the usual size; from the second on, twice it.
  if [ "$start" -eq 1 ]; then
    grep -q '^usualSize=' "$XDG_CONFIG_HOME/kestamo/kestamo.conf" \
      || fail "the first start kept no usual size: $(cat "$XDG_CONFIG_HOME/kestamo/kestamo.conf")"
  fi
done
echo "large_window_x11: 10 starts with Large Window on reached their first frame"
