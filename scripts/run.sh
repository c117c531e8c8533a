#!/usr/bin/env bash
# Sets up, builds and runs Pebblewick. Without a display it starts a virtual one (Xvfb with a
# window manager, a compositor, a system tray, a D-Bus session and a keyring of its own) and says
# how to look at it. When the pages' game server is on this machine (a loopback origin), the
# reference game server runs beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/register-scheme.sh"

origin=${PEBBLEWICK_SERVER_ORIGIN:-$(tr -d '[:space:]' <"$root/config/server-origin")}
case "$origin" in
http://127.0.0.1:* | http://localhost:* | http://\[::1\]:*)
    server_log="$root/build/game-server.log"
    : >"$server_log"
    PEBBLEWICK_SERVER_ORIGIN="$origin" "$root/scripts/game-server.sh" >>"$server_log" 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true' EXIT
    # A server that cannot start (its devices file damaged, the port taken) says why in its log;
    # the program still starts and may find another server at that origin.
    for _ in $(seq 200); do
        grep -q "game server listening on" "$server_log" && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$server_pid" 2>/dev/null; then
        echo "Game server at $origin (log: $server_log)."
    else
        echo "$(tail -n 1 "$server_log") (log: $server_log)" >&2
    fi
    ;;
esac

if [ -n "${DISPLAY:-}" ]; then
    "$root/build/pebblewick" "$@"
    exit
fi

echo "No display: running Pebblewick on a virtual display (Xvfb + openbox + xcompmgr + trayer + D-Bus + keyring)."
# trayer is the desktop's system tray, where Pebblewick's tray icon and menu show.
"$root/scripts/with-display.sh" "$root/scripts/desktop-keyring.sh" bash -c '
    echo "Display $DISPLAY. Screenshot: DISPLAY=$DISPLAY import -window root pebblewick.png"
    trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
    exec "$0" "$@"' "$root/build/pebblewick" "$@"
