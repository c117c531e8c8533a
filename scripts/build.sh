#!/usr/bin/env bash
# Builds the page bundle (pages/dist) and then the host (build/pebblewick), which embeds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

(cd "$root/pages" && npm run --silent build)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE="${PEBBLEWICK_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
ninja -C "$root/build" --quiet
