#!/usr/bin/env bash
# Inside a D-Bus session on $DISPLAY: a window manager and a compositor, then the command.
# Usage: desktop-session.sh NOT_UP_FILE COMMAND [ARGS...]. When the desktop does not come up, the
# command never runs and the reason goes into NOT_UP_FILE: a command of its own may end with any
# status, so the caller that tries a fresh display tells the two apart by the file alone.
set -uo pipefail

not_up_file=$1
shift
# shellcheck source-path=SCRIPTDIR source=lib/wait.sh
. "$(dirname "$0")/lib/wait.sh"

openbox_log=$(mktemp)
trap 'rm -f "$openbox_log"' EXIT
openbox >"$openbox_log" 2>&1 &
helpers=($!)
# On a loaded machine the window manager took over 5 s to start; tests run without one fail in
# ways that point elsewhere, so its absence ends the run here.
# shellcheck disable=SC2317 # called by wait_while_alive
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
if ! wait_while_alive "${helpers[0]}" 30 window_manager_running; then
    if kill -0 "${helpers[0]}" 2>/dev/null; then
        echo "openbox did not start within 30 s on $DISPLAY; it wrote:" >&2
    else
        echo "openbox ended before it started on $DISPLAY; it wrote:" >&2
    fi
    cat "$openbox_log" >&2
    kill "${helpers[@]}" 2>/dev/null
    echo "openbox did not start" >"$not_up_file"
    exit 1
fi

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
