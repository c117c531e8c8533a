#!/usr/bin/env bash
# Sets up, builds and runs every test layer: host tests (fake platform and real GTK windows),
# page tests, page tests in a real engine, and the real program on a virtual desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

log_dir=$(mktemp -d)
trap 'rm -rf "$log_dir"' EXIT

run_layer() {
    local name=$1
    shift
    echo "== $name"
    "$@" 2>&1 | tee "$log_dir/$name.log"
}

# The host's format and static checks, its tests under the sanitizers and the fuzz targets over
# their seed corpora take minutes of CPU and no display: they run (niced) beside the host and page
# unit layers, and are collected before the layers whose timing a loaded machine would disturb.
# The fuzz build's objects serve the AddressSanitizer run of the host tests, so that run follows it.
background_checks=(style fuzz thread)
"$root/scripts/check-host-style.sh" >"$log_dir/style.log" 2>&1 &
style_pid=$!
{ "$root/scripts/fuzz.sh" --corpus-only && "$root/scripts/sanitizer-tests.sh" asan; } >"$log_dir/fuzz.log" 2>&1 &
fuzz_pid=$!
"$root/scripts/sanitizer-tests.sh" tsan >"$log_dir/thread.log" 2>&1 &
thread_pid=$!

run_layer host "$root/scripts/with-display.sh" ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
cd "$root/pages"
run_layer lint npm run --silent lint
run_layer pages npx vitest run --project unit
cd "$root/game-server"
run_layer server-checks bash -c 'npm run --silent lint && npm run --silent typecheck'
run_layer server npx vitest run
cd "$root/pages"
background_failed=0
for check in "${background_checks[@]}"; do
    pid_variable="${check}_pid"
    echo "== $check"
    status=0
    wait "${!pid_variable}" || status=$?
    cat "$log_dir/$check.log"
    [ "$status" -eq 0 ] || background_failed=1
done
[ "$background_failed" -eq 0 ] || exit 1
run_layer engine "$root/scripts/with-display.sh" npx vitest run --project engine --passWithNoTests
run_layer program "$root/scripts/with-display.sh" npx vitest run --project e2e --passWithNoTests
# What must hold on a desktop without a compositing manager: the overlay is never shown.
export PEBBLEWICK_NO_COMPOSITOR=1
run_layer bare-host "$root/scripts/with-display.sh" "$root/build/pebblewick_gtk_tests" \
    --gtest_filter='*Compositor*:*CompositingManager*'
run_layer bare-program "$root/scripts/with-display.sh" npx vitest run --project e2e overlay-window
unset PEBBLEWICK_NO_COMPOSITOR


passed=0
passed=$((passed + $(grep -oE 'tests passed, 0 tests failed out of [0-9]+' "$log_dir/host.log" | grep -oE '[0-9]+$' || echo 0)))
passed=$((passed + $(grep -oE '^\[  PASSED  \] [0-9]+' "$log_dir/bare-host.log" | grep -oE '[0-9]+$' || echo 0)))
for layer in pages server engine program bare-program; do
    count=$(sed 's/\x1b\[[0-9;]*m//g' "$log_dir/$layer.log" | grep -E '^ +Tests +[0-9]+ passed' | grep -oE '[0-9]+ passed' | grep -oE '[0-9]+' || echo 0)
    passed=$((passed + count))
done
echo "all layers: $passed passed, 0 failed"
