#!/usr/bin/env bash
# Inside a virtual desktop's D-Bus session: a Secret Service of its own with an unlocked default
# keyring, then the command. Pebblewick seals its device credential with a key kept there and
# never makes or unlocks a keyring itself; the service the session would start on demand has no
# default keyring at all. The keyring lives in a folder of its own that lasts between runs, never
# the user's keyrings, so the key that sealed the credential in one run opens it in the next. Its
# password is random, made on the first run and kept in that folder for this user alone.
set -uo pipefail

folder="${XDG_STATE_HOME:-$HOME/.local/state}/pebblewick/virtual-desktop-keyring"
password="$folder/password"
mkdir -p "$folder/data" && chmod 700 "$folder" || exit 1

# Two daemons on one keyring file would each write their own copy of it, and the key one of them
# made could be lost with the credential it sealed.
exec {lock}>"$folder/lock"
if ! flock -n "$lock"; then
    echo "Another run of Pebblewick uses the keyring in $folder; end it first." >&2
    exit 1
fi

if [ ! -s "$password" ]; then
    # A keyring opens only with the password it was made with: one left by an earlier run would stay
    # locked for good under a new password. It is kept, out of the daemon's way, for whoever still
    # has its password.
    keyrings="$folder/data/keyrings"
    if [ -n "$(ls -A "$keyrings" 2>/dev/null)" ]; then
        aside="$keyrings-set-aside-$(date +%Y%m%d-%H%M%S)"
        mv -T "$keyrings" "$aside" || exit 1
        echo "The virtual desktop's keyring had lost its password file: it is kept in $aside and a new keyring is made." >&2
    fi
    (umask 077 && head -c 32 /dev/urandom | base64 | tr -d '\n' >"$password.tmp" && mv "$password.tmp" "$password") ||
        exit 1
fi

here=$(cd "$(dirname "$0")" && pwd)
exec {keyring}< <(exec "$here/private-keyring.sh" "$folder" <"$password")
keyring_pid=$!
stop_keyring() {
    kill "$keyring_pid" 2>/dev/null
    wait "$keyring_pid" 2>/dev/null
}
# Ctrl+C reaches the whole desktop at once: the command ends first, then what was made here goes.
trap stop_keyring EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# A keyring that did not start has said why; its end of the line comes without "ready".
read -r started <&"$keyring"
exec {keyring}<&-
if [ "${started:-}" != ready ]; then
    echo "The virtual desktop's keyring did not start; online play cannot keep its device credential." >&2
fi

"$@"
