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

# Waits up to $2 seconds until the command after them succeeds, while the
# process $1 runs; a busy machine takes its time, a broken one never gets there.
wait_for() {
  local pid=$1 deadline=$((SECONDS + $2))
  shift 2
  until "$@"; do
    kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Xvfb picks a free display number and writes it to the pipe once it
# accepts clients.
exec 5>"$xdir/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$xdir/xvfb.log" 2>&1 &
x_pid=$!
if ! wait_for "$x_pid" 60 test -s "$xdir/display"; then
  echo "xsession: Xvfb reported no display (it ended, or 60 s went by); its log:" >&2
  cat "$xdir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$xdir/display")"
export XDG_RUNTIME_DIR="$xdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"

# The window manager is ready once it points the root window at its check
# window, which it does after taking over the screen.
wm_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}
metacity --replace >"$xdir/metacity.log" 2>&1 &
wm_pid=$!
if ! wait_for "$wm_pid" 60 wm_ready; then
  echo "xsession: metacity did not take over $DISPLAY (it ended, or 60 s went by); its log:" >&2
  cat "$xdir/metacity.log" >&2
  exit 1
fi
