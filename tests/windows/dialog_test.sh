#!/usr/bin/env bash
# The Windows dialog under Wine on Xvfb, with a small window manager
# (openbox, no keys bound), used with the keyboard and the clipboard only.
# The test makes a prefix of its own: Wine draws every window of a prefix
# through the display of the process that first needed one, and the other
# Windows tests run without any.
# Usage: dialog_test.sh WINE_RUN TESSARIN_EXE
set -euo pipefail
wine_run=$1
program=$2
work=$(mktemp -d)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox --config-file "$here/openbox-rc.xml" >"$work/wm.log" 2>&1 &
wm=$!
export WINEPREFIX=$work/prefix
sh "$here/make_prefix.sh" "$wine_run" "$WINEPREFIX" >/dev/null || fail "no Wine prefix"

# Visible windows whose title is exactly $1.
windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
wait_windows() {  # wait until $2 windows titled $1 are visible
  for _ in $(seq 200); do [ "$(windows "$1")" -eq "$2" ] && return 0; sleep 0.05; done
  fail "expected $2 visible windows titled '$1', found $(windows "$1")"
}
clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
# Copies with Ctrl+C until the clipboard holds something that matches $1.
copy_until() {
  local copied=
  for _ in $(seq 40); do
    xdotool key ctrl+c
    sleep 0.1
    copied=$(clipboard | tr -d '\r')
    [[ $copied == $1 ]] && { printf '%s' "$copied"; return 0; }
  done
  printf '%s' "$copied"
  return 1
}

"$wine_run" "$program" >"$work/app.log" 2>&1 &
app=$!
wait_windows Tessarin 1
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Tessarin$')" 2>/dev/null || true
sleep 0.3

# Tab to the input, type U0, Tab to the To list, Down to the Gregorian
# calendar, Enter, Tab to the result (past Calculate and Exit), copy it.
xdotool key Tab
xdotool type U0
xdotool key Tab Down Return
sleep 0.3
xdotool key Tab Tab Tab
copied=$(copy_until '1970-01-01T00:00:00') || fail "copied '$copied'"
echo "copied the result: $copied"

# Back to the input (Tab selects its text); a bad input shows one message
# box titled Tessarin, and Enter closes it. (Wine's message box copies no
# text; the engine's tests check what it says.)
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type U1.5
xdotool key Return
wait_windows Tessarin 2
sleep 0.5
[ "$(windows Tessarin)" -eq 2 ] || fail "more than one message box"
xdotool key Return
wait_windows Tessarin 1
echo "one message box, closed by Enter"

# The About box from the system menu: Alt+Space, then the last entry.
xdotool key alt+space
sleep 0.5
xdotool key Up Return
wait_windows 'About calculator\.\.\.' 1
echo "the About box opened from the system menu"
xdotool key Return
wait_windows 'About calculator\.\.\.' 0
echo "the About box closed with Enter"

# Escape ends the program with status 0.
xdotool key Escape
for _ in $(seq 200); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app" 2>/dev/null && fail "the program is still running after Escape"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "the program exited with status $status"
echo "Escape ended the program with status 0"
echo "1 passed, 0 failed"
