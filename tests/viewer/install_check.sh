#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/qumbel" || { echo "no executable bin/qumbel"; exit 1; }
entry="$prefix/share/applications/qumbel.desktop"
test -f "$entry" || { echo "no desktop entry"; exit 1; }
desktop-file-validate "$entry"
grep -qx 'Exec=qumbel' "$entry" || { echo "the entry does not start qumbel"; exit 1; }
grep -qx 'Name=Qumbel' "$entry" || { echo "the entry is not named Qumbel"; exit 1; }
