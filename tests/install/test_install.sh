#!/usr/bin/env bash
# `make install` staged under a temporary DESTDIR from the finished build: the desktop entry
# passes desktop-file-validate without a remark, the program it names is found on the PATH, its
# help lies where the program looks for it, and the icon it names is a PNG.
set -euo pipefail
build=$1
prefix=/usr/local
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
root=$stage$prefix
entry=$root/share/applications/qv32.desktop

[ -f "$entry" ] || fail "no desktop entry at $entry"
# Hints count too: one about several main categories means menus may list the program twice.
remarks=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate refuses $entry: $remarks"
[ -z "$remarks" ] || fail "desktop-file-validate remarks on $entry: $remarks"

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
found=$(PATH="$root/bin" command -v "$exec_name" || true)
[ "$found" = "$root/bin/qv32" ] || fail "the entry's program '$exec_name' is not the installed one (found '$found')"
[ -x "$found" ] || fail "$found is not executable"

help=$root/bin/../share/qv32/QV32Help/Index.htm
[ -s "$help" ] || fail "no help index at $help"

icon_name=$(sed -n 's/^Icon=//p' "$entry")
icon=$root/share/icons/hicolor/128x128/apps/$icon_name.png
[ -s "$icon" ] || fail "no icon at $icon"
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$icon is not a PNG"
echo "installed and found under $root"
