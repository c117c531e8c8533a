#!/usr/bin/env bash
# Runs the reference game server in the foreground at the pages' server origin
# (PEBBLEWICK_SERVER_ORIGIN, else config/server-origin: loopback). It logs one line per request.
# It keeps the devices registered with it in PEBBLEWICK_SERVER_DEVICES_FILE, else in a file of
# its own under the user's state folder, so a program's stored credential still opens a session
# after a restart. Empty keeps them in memory only, as a server with test hooks does unless told.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$root/game-server/node_modules" ] && [ -d "$root/pages/node_modules" ] || "$root/scripts/setup.sh"
origin=${PEBBLEWICK_SERVER_ORIGIN:-$(tr -d '[:space:]' <"$root/config/server-origin")}

if [ -z "${PEBBLEWICK_SERVER_DEVICES_FILE+set}" ] && [ "${PEBBLEWICK_SERVER_TEST_HOOKS:-}" != 1 ]; then
    PEBBLEWICK_SERVER_DEVICES_FILE="${XDG_STATE_HOME:-$HOME/.local/state}/pebblewick/game-server/devices.json"
fi
devices=${PEBBLEWICK_SERVER_DEVICES_FILE:-}
if [ -n "$devices" ]; then
    # The server runs in game-server/; a relative name means the caller's folder.
    devices=$(realpath -m -- "$devices")
    (umask 077 && mkdir -p "$(dirname "$devices")")
    # Two servers on one file would each write their own list, and the devices one of them
    # registered would be lost with the other's next write. The server holds the lock while it runs.
    exec {lock}>"$devices.lock"
    if ! flock -n "$lock"; then
        echo "Another game server keeps its devices in $devices; end it first, or name another file in PEBBLEWICK_SERVER_DEVICES_FILE." >&2
        exit 1
    fi
fi

cd "$root/game-server"
PEBBLEWICK_SERVER_ORIGIN="$origin" PEBBLEWICK_SERVER_DEVICES_FILE="$devices" exec node --import tsx src/main.ts
