#!/usr/bin/env bash
# Sets up, builds and runs every benchmark on a private X server (Xvfb at
# 96 dpi) with a window manager (metacity) and a session bus, as on a
# desktop, and prints the figures. Nothing here passes or fails on time.
#
#   scripts/bench.sh [--short] [BUILD_DIR]
#   --short: memory is read at 10 s only, not again at 60 s.
set -euo pipefail
cd "$(dirname "$0")/.."

short=()
if [ "${1:-}" = "--short" ]; then
  short=(--short)
  shift
fi
build=${1:-build}

scripts/setup.sh
scripts/build.sh "$build"

source scripts/xsession.sh

bench="$build/bench"
program="$build/viewer/qumbel"

echo "== 1. ticks"
"$bench/bench_ticks" --period 1 --seconds 5 --xserver-pid "$x_pid"
"$bench/bench_ticks" --period 500 --seconds 10 --xserver-pid "$x_pid"

echo "== 2. time to the cover"
"$bench/bench_cover" --program "$program" --cover "$build/frames/pictures/pic00.jpg" --runs 11
"$bench/bench_startup" --program "$program" --runs 11
# The loader prints its statistics before the program's own code runs.
LD_DEBUG=statistics "$program" 2>"$xdir/ld.log" &
program_pid=$!
loader_done() { grep -q 'total startup time' "$xdir/ld.log"; }
wait_for "$program_pid" 60 loader_done || echo "the dynamic loader printed no statistics" >&2
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
echo "dynamic loader, one start of the program:"
grep -E 'total startup time|time needed for relocation|number of relocations:|time needed to load objects' "$xdir/ld.log" |
  sed -e 's/^ *[0-9]*: */  /' -e 's/[[:space:]]\+/ /g'

echo "== 3. decoding"
"$bench/bench_decode"

echo "== 4. memory"
"$bench/bench_memory" --program "$program" --baseline "$bench/bench_empty_window" "${short[@]}"
