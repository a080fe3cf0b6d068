#!/usr/bin/env bash
# Runs the static analyser (clang-tidy, with the checks in .clang-tidy) over
# the project's own sources, as the build folder given compiles them; any
# finding is an error. Generated code (moc, resources) is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "^$PWD/(viewer|frames|tests|bench)/" >"$log" 2>&1 || status=$?
# Only the findings: not the commands run, nor the counts of warnings that
# were not asked for.
grep -v -E '^clang-tidy|^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^$' "$log" || true
[ "$status" -eq 0 ] && echo "analyse: no findings"
exit "$status"
