#!/usr/bin/env bash
# Runs a command on a private virtual display with a window manager, a compositor and its own
# D-Bus session, and tears all of them down afterwards. PEBBLEWICK_NO_COMPOSITOR=1 leaves the
# compositor out (for checks of what happens without one).
set -euo pipefail

if [ "$#" -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${PEBBLEWICK_SCREEN:-1280x800x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$display_file"' EXIT

for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
if [ ! -s "$display_file" ]; then
    echo "Xvfb did not start" >&2
    exit 1
fi

export DISPLAY=":$(head -n 1 "$display_file")"
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
set +e
dbus-run-session -- "$here/desktop-session.sh" "$@"
status=$?
set -e
exit "$status"
