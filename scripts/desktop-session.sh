#!/usr/bin/env bash
# Inside a D-Bus session on $DISPLAY: a window manager and a compositor, then the command.
set -uo pipefail

openbox >/dev/null 2>&1 &
helpers=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

if [ "${PEBBLEWICK_NO_COMPOSITOR:-0}" != 1 ]; then
    xcompmgr >/dev/null 2>&1 &
    helpers+=($!)
    # xcompmgr claims the compositing selection right after it connects; give it that moment
    # so that a program started next sees a composited screen.
    sleep 0.3
fi

"$@"
status=$?
kill "${helpers[@]}" 2>/dev/null
wait 2>/dev/null
exit "$status"
