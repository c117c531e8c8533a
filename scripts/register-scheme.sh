#!/usr/bin/env bash
# Makes this user's desktop open pebblewick:// links with the program built in ./build: a desktop
# entry under ~/.local/share/applications whose Exec is the built binary, chosen as the handler of
# the scheme. Works without a desktop session; idempotent.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary="$root/build/pebblewick"
entry=dev.pebblewick.app.desktop
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"

mkdir -p "$applications"
# The desktop entry quotes an argument with reserved characters, such as a space in the path.
quoted=$binary
case "$binary" in
*[[:space:]\"\'\\\`\$]*) quoted="\"$(printf '%s' "$binary" | sed -e 's/[\\"`$]/\\\\&/g')\"" ;;
esac
sed -e "s|@PEBBLEWICK_INSTALLED_BINARY@|$(printf '%s' "$quoted" | sed -e 's/[|&\\]/\\&/g')|" \
    "$root/packaging/$entry.in" >"$applications/$entry.tmp"
mv "$applications/$entry.tmp" "$applications/$entry"
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$applications"
fi
xdg-mime default "$entry" x-scheme-handler/pebblewick
