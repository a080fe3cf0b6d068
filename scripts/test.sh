#!/usr/bin/env bash
# Sets up, builds and runs every test: the static analyser over the
# project's own code, then unit and widget tests on Qt's offscreen platform
# and end-to-end tests on a real X server (Xvfb at 96 dpi) with a real window
# manager (metacity). The suite runs twice: on the normal build, then on one
# built with AddressSanitizer and UndefinedBehaviorSanitizer. Warnings and
# analyser findings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DQUMBEL_WERROR=ON
scripts/build.sh build-sanitize -DQUMBEL_WERROR=ON -DQUMBEL_SANITIZE=ON
scripts/analyse.sh build

source scripts/xsession.sh

# End-to-end tests share one screen, pointer and keyboard: one at a time.
run_suite() {
  ctest --test-dir "$1" --output-on-failure -LE e2e -j "$(nproc)"
  ctest --test-dir "$1" --output-on-failure -L e2e
}
run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize
