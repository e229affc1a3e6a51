#!/usr/bin/env bash
# The real dialog under a real X server (Xvfb, no window manager), used with
# the keyboard and the clipboard only. Usage: x11_session_test.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
export XDG_RUNTIME_DIR=$work

windows() { xdotool search --onlyvisible --name '^Tessarin$' 2>/dev/null | wc -l; }
wait_windows() {  # wait until COUNT windows named Tessarin are visible
  for _ in $(seq 100); do [ "$(windows)" -eq "$1" ] && return 0; sleep 0.05; done
  fail "expected $1 visible windows named Tessarin, found $(windows)"
}

"$program" 2>"$work/app.log" &
app=$!
wait_windows 1
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Tessarin$')"

# Tab to the input, type U0, Tab to the To list, choose the Gregorian
# calendar, Enter, Tab to the result, copy it.
xdotool key Tab
xdotool type U0
xdotool key Tab Down Return
sleep 0.2
xdotool key Tab Tab Tab ctrl+c
copied=
for _ in $(seq 100); do
  copied=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$copied" = "1970-01-01T00:00:00" ] && break
  sleep 0.05
done
[ "$copied" = "1970-01-01T00:00:00" ] || fail "copied '$copied'"
echo "copied the result: $copied"

# Back to the input; a bad input shows one message box, which Enter closes.
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type U1.5x
xdotool key Return
wait_windows 2
sleep 0.3
[ "$(windows)" -eq 2 ] || fail "more than one message box"
xdotool key Return
wait_windows 1
echo "one message box, closed by Enter"

# Escape ends the program.
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "the program is still running after Escape"
wait "$app" || fail "the program exited with status $?"
app=
echo "Escape ended the program"
echo "1 passed, 0 failed"
