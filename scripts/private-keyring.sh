#!/usr/bin/env bash
# Usage: private-keyring.sh [--no-login] FOLDER
# A Secret Service of its own on the session bus: gnome-keyring with its keyrings in FOLDER/data,
# never the user's. Its login keyring, made on first use, is the default one and is unlocked with
# the password read from standard input, so nothing ever prompts. With --no-login it reads no
# password and has no login keyring, so no default keyring at all, as the service a desktop
# session starts on demand.
# Prints "ready" on standard output once the service is on the bus, or ends with one line on
# standard error. It stops the service when it gets SIGTERM, SIGINT or SIGHUP, or when the process
# that started it ends, and waits until the service has left the bus: a service started next would
# otherwise find the name still taken.
set -uo pipefail

login=1
if [ "${1:-}" = --no-login ]; then
    login=0
    shift
fi
if [ "$#" -ne 1 ]; then
    echo "usage: $0 [--no-login] FOLDER" >&2
    exit 2
fi
folder=$1
caller=$PPID
# shellcheck source-path=SCRIPTDIR source=lib/wait.sh
. "$(dirname "$0")/lib/wait.sh"

# The process whose connection holds the Secret Service's name on the session bus, if any.
secrets_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk '/uint32/ { print $2 }'
}
owned_by_daemon() {
    [ "$(secrets_owner)" = "$daemon" ]
}

mkdir -p "$folder/data" || exit 1
runtime=$(mktemp -d) || exit 1
daemon=""
stop() {
    if [ -n "$daemon" ]; then
        kill "$daemon" 2>/dev/null
        wait "$daemon" 2>/dev/null
        local deadline=$((SECONDS + 5))
        while [ "$SECONDS" -lt "$deadline" ] && owned_by_daemon; do
            sleep 0.05
        done
    fi
    rm -rf "$runtime"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

arguments=(--foreground --components=secrets)
if [ "$login" -eq 1 ]; then
    arguments+=(--unlock)
else
    exec </dev/null
fi
# Its standard output carries only the environment lines of a login session; what goes wrong, such
# as a keyring it cannot unlock, it says on standard error, which stays the caller's. The password
# comes on standard input, a pipe or a socket that cannot be opened again by name; redirected
# explicitly, it stays the daemon's input rather than the /dev/null of a job in the background.
HOME="$folder" XDG_DATA_HOME="$folder/data" XDG_RUNTIME_DIR="$runtime" \
    gnome-keyring-daemon "${arguments[@]}" <&0 >/dev/null &
daemon=$!

if ! wait_while_alive "$daemon" 10 owned_by_daemon; then
    other=$(secrets_owner)
    if [ -n "$other" ]; then
        echo "The keyring in $folder did not start: process $other already holds the Secret Service on this session bus." >&2
    elif kill -0 "$daemon" 2>/dev/null; then
        echo "The keyring in $folder did not come up on the session bus within 10 s." >&2
    else
        echo "The keyring in $folder did not start: gnome-keyring-daemon ended." >&2
    fi
    exit 1
fi
echo ready

# A sleep in the background, so that a signal is handled at once rather than after it.
while kill -0 "$daemon" 2>/dev/null && kill -0 "$caller" 2>/dev/null; do
    sleep 0.2 &
    wait "$!"
done
