# Sourced by the test and bench scripts: a private X server (Xvfb at 96 dpi)
# with a session bus, a runtime folder and a window manager (metacity), as
# a desktop session has them; all of it goes away when the script exits.
xdir=$(mktemp -d)
cleanup_x_session() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$xdir"
}
trap cleanup_x_session EXIT

# Xvfb picks a free display number and writes it to the pipe.
exec 5>"$xdir/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$xdir/xvfb.log" 2>&1 &
x_pid=$!
for _ in $(seq 100); do [ -s "$xdir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$xdir/display")"
export XDG_RUNTIME_DIR="$xdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
metacity --replace >"$xdir/metacity.log" 2>&1 &
wm_pid=$!
sleep 1
