#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and widget tests on Qt's
# offscreen platform, end-to-end tests on a real X server (Xvfb at 96 dpi)
# with a real window manager (metacity).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build

xdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$xdir"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the pipe.
exec 5>"$xdir/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$xdir/xvfb.log" 2>&1 &
x_pid=$!
for _ in $(seq 100); do [ -s "$xdir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$xdir/display")"
dbus-launch --exit-with-session metacity --replace >"$xdir/metacity.log" 2>&1 &
wm_pid=$!
sleep 1

ctest --test-dir build --output-on-failure
