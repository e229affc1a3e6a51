#!/usr/bin/env bash
# The Windows dialog under Wine on Xvfb, with a small window manager
# (openbox, no keys bound), used with the keyboard and the clipboard only.
# The test makes a prefix of its own: Wine draws every window of a prefix
# through the display of the process that first needed one, and the other
# Windows tests run without any.
# Usage: dialog_test.sh WINE_RUN TESSARIN_EXE [LAYOUT_TEST_EXE]
set -euo pipefail
wine_run=$1
program=$2
layout_test=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../gui/x11_session.sh"
stop_at_exit=('wineserver -k' 'kill "$wm"')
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

# First the layout: every field's longest text shown whole.
if [ -n "$layout_test" ]; then
  "$wine_run" "$layout_test" >"$work/layout.log" 2>&1 || { cat "$work/layout.log" >&2; fail "the layout"; }
  grep -E "texts checked|names that|annotation" "$work/layout.log"
fi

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
xdotool type U1.5x
xdotool key Return
wait_windows Tessarin 2
sleep 0.5
[ "$(windows Tessarin)" -eq 2 ] || fail "more than one message box"
xdotool key Return
wait_windows Tessarin 1
echo "one message box, closed by Enter"

# The focus is back in the input, which takes a longer text than 128
# characters whole (Tab away and back selects its text, which the typing
# replaces); converting it is refused.
xdotool key Tab shift+Tab
xdotool type "U$(printf '%0129d' 0)"
xdotool key Tab shift+Tab
copied=$(copy_until "U$(printf '%0129d' 0)") || fail "the input holds '$copied'"
xdotool key Return
wait_windows Tessarin 2
xdotool key Return
wait_windows Tessarin 1
echo "the input took all 130 characters, and converting them was refused"

# The From list changes the hint: to "traditional Unix time", then back
# past the description to the hint, and copy it.
xdotool key shift+Tab Down Down Down Down shift+Tab shift+Tab
copied=$(copy_until ' U(-)nnnnnnnnnn') || fail "the hint is '$copied'"
echo "the hint for traditional Unix time: '$copied'"

# The From list passes over a heading, on in the direction the keys went.
xdotool key Tab Tab Down Down shift+Tab shift+Tab
copied=$(copy_until ' yyyy-mm-ddThh:mm:ss(.f)(Z|+hh:mm)') || fail "past the heading, the hint is '$copied'"
xdotool key Tab Tab Up shift+Tab shift+Tab
copied=$(copy_until ' U(-)0xnnnnnnnnnn') || fail "back past the heading, the hint is '$copied'"
echo "the keys passed over the heading both ways"

# A number alone is the count of a machine count's From item: Unix ms,
# past the other programs' items (RFC 3339, the Julian Day, HTTP dates,
# TAI64N labels, TAI, Discord's markup) and the heading.
xdotool key Tab Tab Down Down Down Down Down Down Down Tab
xdotool type 1766548862345
xdotool key Tab Down Down Down Down Down Return
sleep 0.3
xdotool key Tab Tab Tab
copied=$(copy_until '2025-12-24T04:01:02Z') || fail "a number alone in ms gave '$copied'"
echo "a number alone as Unix milliseconds: $copied"

# The About box from the system menu: Alt+Space, then the last entry.
xdotool key alt+space
sleep 0.5
xdotool key Up Return
wait_windows 'About calculator\.\.\.' 1
echo "the About box opened from the system menu"
xdotool key Return
wait_windows 'About calculator\.\.\.' 0
echo "the About box closed with Enter"

# F1 opens it too.
xdotool key F1
wait_windows 'About calculator\.\.\.' 1
xdotool key Escape
wait_windows 'About calculator\.\.\.' 0
echo "F1 opened the About box, Escape closed it"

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
