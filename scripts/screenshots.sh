#!/usr/bin/env bash
# Draws the pictures of docs/screenshots again and replaces the committed ones. The engine tests
# that draw them write under test-output/screenshots, as in every test run; only this copies them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
drawn="$root/test-output/screenshots"
shown="$root/docs/screenshots"

rm -rf "$drawn"
(cd "$root/pages" && "$root/scripts/with-display.sh" npx vitest run --project engine \
    main/shell/mainPage.engine.test.ts main/lobby/lobby.engine.test.ts)

# A committed picture that no test drew any more would go stale unnoticed.
for picture in "$shown"/*.png; do
    if [ ! -f "$drawn/$(basename "$picture")" ]; then
        echo "screenshots: no test drew $(basename "$picture")" >&2
        exit 1
    fi
done
cp "$drawn"/*.png "$shown/"
echo "screenshots: $(find "$drawn" -name '*.png' | wc -l) pictures copied to docs/screenshots"
