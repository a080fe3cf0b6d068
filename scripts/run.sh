#!/usr/bin/env bash
# Sets up, builds and launches the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
qumbel: there is no display to open the window on (DISPLAY is not set).
Run it on a desktop session, or under a virtual X server:
  xvfb-run -s '-screen 0 1024x768x24 -dpi 96' build/viewer/qumbel
MSG
  exit 1
fi
exec build/viewer/qumbel
