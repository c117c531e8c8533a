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
# shellcheck source-path=SCRIPTDIR source=lib/wait.sh
. "$here/lib/wait.sh"
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT

# One private display with its session, which says in a file of its own, never through the
# command's exit status, when the desktop did not come up: then desktop_up is 0 and the command
# never ran. The status is the command's.
run_on_fresh_display() {
    local display_file not_up_file status
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${PEBBLEWICK_SCREEN:-1280x800x24}" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! wait_while_alive "$xvfb_pid" 5 test -s "$display_file"; then
        echo "Xvfb did not start" >&2
        kill "$xvfb_pid" 2>/dev/null
        rm -f "$display_file"
        exit 1
    fi
    not_up_file=$(mktemp)
    DISPLAY=":$(head -n 1 "$display_file")" dbus-run-session -- "$here/desktop-session.sh" "$not_up_file" "$@"
    status=$?
    desktop_up=1
    [ -s "$not_up_file" ] && desktop_up=0
    # Gone before the next display starts, so that it does not find this one still closing.
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -f "$display_file" "$not_up_file"
    return "$status"
}

set +e
attempts=3
for attempt in $(seq "$attempts"); do
    run_on_fresh_display "$@"
    status=$?
    [ "$desktop_up" -eq 1 ] && exit "$status"
    [ "$attempt" -lt "$attempts" ] &&
        echo "the desktop did not come up (attempt $attempt of $attempts); trying a fresh display" >&2
done
echo "the desktop did not come up in $attempts attempts" >&2
exit 75
