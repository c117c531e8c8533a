#!/usr/bin/env bash
# Sets up, builds and runs Pebblewick. Without a display it starts a virtual one (Xvfb with a
# window manager, a compositor and a D-Bus session) and says how to look at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

if [ -n "${DISPLAY:-}" ]; then
    exec "$root/build/pebblewick" "$@"
fi

echo "No display: running Pebblewick on a virtual display (Xvfb + openbox + xcompmgr + D-Bus)."
exec "$root/scripts/with-display.sh" bash -c '
    echo "Display $DISPLAY. Screenshot: DISPLAY=$DISPLAY import -window root pebblewick.png"
    exec "$0" "$@"' "$root/build/pebblewick" "$@"
