#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given); further arguments
# go to CMake, e.g. -DQUMBEL_WERROR=ON to turn warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja "$@"
cmake --build "$dir"
