#!/usr/bin/env bash
# Sets up, builds and launches the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
# Before minutes of installing and building: without a display it is for nothing.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
qumbel: there is no display to open the window on (DISPLAY is not set).
Run it on a desktop session, or under a virtual X server:
  xvfb-run -s '-screen 0 1024x768x24 -dpi 96' build/viewer/qumbel
MSG
  exit 1
fi
scripts/setup.sh
# A newer compiler's new warnings must not keep a user from running it.
scripts/build.sh build -DQUMBEL_WERROR=OFF
exec build/viewer/qumbel
