#!/usr/bin/env bash
# Runs the reference game server in the foreground at the pages' server origin
# (PEBBLEWICK_SERVER_ORIGIN, else config/server-origin: loopback). It logs one line per request.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$root/game-server/node_modules" ] && [ -d "$root/pages/node_modules" ] || "$root/scripts/setup.sh"
origin=${PEBBLEWICK_SERVER_ORIGIN:-$(tr -d '[:space:]' <"$root/config/server-origin")}
cd "$root/game-server"
PEBBLEWICK_SERVER_ORIGIN="$origin" exec node --import tsx src/main.ts
