# Sourced by the tests that drive a real program under Xvfb: a work folder,
# a private X server on DISPLAY, fail (which shows the program's log), and
# a clean-up at exit that ends the program, anything named in the array
# stop_at_exit, and the server. The program's pid goes in app, its output
# in $work/app.log. x11_screen, set before, is the screen (1024x768x24).
work=$(mktemp -d)
stop_at_exit=()
x11_session_cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  for command in "${stop_at_exit[@]}"; do eval "$command" 2>/dev/null || true; done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap x11_session_cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 "${x11_screen:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
