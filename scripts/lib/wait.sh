# shellcheck shell=bash
# Sourced by the scripts that start a helper and wait for it to come up.

# Runs CONDITION [ARGS...] every 50 ms until it holds; fails once the process PID has ended, for it
# will not come up later, or once SECONDS have passed.
wait_while_alive() {
    local pid=$1 deadline=$((SECONDS + $2))
    shift 2
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
