#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and widget tests on Qt's
# offscreen platform, end-to-end tests on a real X server (Xvfb at 96 dpi)
# with a real window manager (metacity). The suite runs twice: on the normal
# build, then on one built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
scripts/build.sh build-sanitize -DQUMBEL_SANITIZE=ON

xdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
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
# A session bus and a runtime folder, as a desktop session has them.
export XDG_RUNTIME_DIR="$xdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
eval "$(dbus-launch --sh-syntax)"
metacity --replace >"$xdir/metacity.log" 2>&1 &
wm_pid=$!
sleep 1

# End-to-end tests share one screen, pointer and keyboard: one at a time.
run_suite() {
  ctest --test-dir "$1" --output-on-failure -LE e2e -j "$(nproc)"
  ctest --test-dir "$1" --output-on-failure -L e2e
}
run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize
