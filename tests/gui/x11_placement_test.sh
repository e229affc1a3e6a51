#!/usr/bin/env bash
# Where the real dialog opens on a 1600x1000 screen with no window manager
# to place it: centred on the screen, at Qt's scales 1 and 2, and inside
# it; at scale 3, wider than the screen, from its left edge, so that the
# title and the lists are there. Usage: x11_placement_test.sh PROGRAM
set -euo pipefail
program=$1
x11_screen=1600x1000x24
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
export XDG_RUNTIME_DIR=$work
screen_width=1600 screen_height=1000

for scale in 1 2 3; do
  QT_SCALE_FACTOR=$scale "$program" 2>"$work/app.log" &
  app=$!
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Tessarin$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || fail "no window at scale $scale"
  sleep 0.3  # the last move, if any, before it is measured
  eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
  kill "$app"; wait "$app" 2>/dev/null || true; app=
  echo "scale $scale: ${WIDTH}x${HEIGHT} at $X,$Y"
  if [ "$WIDTH" -le "$screen_width" ]; then
    left=$(( (screen_width - WIDTH) / 2 ))
    [ $((X - left)) -le 2 ] && [ $((left - X)) -le 2 ] || fail "scale $scale: x $X, centred is $left"
    [ $((X + WIDTH)) -le "$screen_width" ] || fail "scale $scale: the right edge is off the screen"
  else
    [ "$X" -eq 0 ] || fail "scale $scale: wider than the screen, at x $X instead of 0"
  fi
  if [ "$HEIGHT" -le "$screen_height" ]; then
    top=$(( (screen_height - HEIGHT) / 2 ))
    [ $((Y - top)) -le 2 ] && [ $((top - Y)) -le 2 ] || fail "scale $scale: y $Y, centred is $top"
  else
    [ "$Y" -eq 0 ] || fail "scale $scale: taller than the screen, at y $Y instead of 0"
  fi
done
echo "3 passed, 0 failed"
