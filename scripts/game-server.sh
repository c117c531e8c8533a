#!/usr/bin/env bash
# Runs the reference game server in the foreground at the pages' server origin
# (PEBBLEWICK_SERVER_ORIGIN, else config/server-origin: loopback). It logs one line per answer it
# writes to a request it does not refuse, and every 10 s what it refused, a line for each of the
# busiest addresses. An output that takes its lines slowly or not at all (a terminal, a pipe read
# slowly, a full disk) never holds it up: past 256 KiB of lines waiting, lines are dropped, and a
# line says how many once the output takes lines again.
# It keeps the devices registered with it in the SQLite database PEBBLEWICK_SERVER_DEVICES_DATABASE
# names, else in one of its own under the user's state folder, so a program's stored credential
# still opens a session after a restart. Empty keeps them in memory only, as a server with test
# hooks does unless told. The server itself refuses a database another server has open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$root/game-server/node_modules" ] && [ -d "$root/pages/node_modules" ] || "$root/scripts/setup.sh"
origin=${PEBBLEWICK_SERVER_ORIGIN:-$(tr -d '[:space:]' <"$root/config/server-origin")}

if [ -z "${PEBBLEWICK_SERVER_DEVICES_DATABASE+set}" ] && [ "${PEBBLEWICK_SERVER_TEST_HOOKS:-}" != 1 ]; then
    # Where earlier servers kept their devices.json, which the new database imports.
    PEBBLEWICK_SERVER_DEVICES_DATABASE="${XDG_STATE_HOME:-$HOME/.local/state}/pebblewick/game-server/devices.sqlite3"
fi
devices=${PEBBLEWICK_SERVER_DEVICES_DATABASE:-}
# The server runs in game-server/; a relative name means the caller's folder.
[ -z "$devices" ] || devices=$(realpath -m -- "$devices")

cd "$root/game-server"
PEBBLEWICK_SERVER_ORIGIN="$origin" PEBBLEWICK_SERVER_DEVICES_DATABASE="$devices" exec node --import tsx src/main.ts
