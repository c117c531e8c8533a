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

run_layer host "$root/scripts/with-display.sh" ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
# The host's format and static checks take minutes of CPU but wait for nothing: they run beside
# the test layers, most of which wait on windows and pages, and are collected at the end.
"$root/scripts/check-host-style.sh" >"$log_dir/style.log" 2>&1 &
style_check=$!
cd "$root/pages"
run_layer lint npm run --silent lint
run_layer pages npx vitest run --project unit
run_layer engine "$root/scripts/with-display.sh" npx vitest run --project engine --passWithNoTests
run_layer program "$root/scripts/with-display.sh" npx vitest run --project e2e --passWithNoTests
# What must hold on a desktop without a compositing manager: the overlay is never shown.
export PEBBLEWICK_NO_COMPOSITOR=1
run_layer bare-host "$root/scripts/with-display.sh" "$root/build/pebblewick_gtk_tests" \
    --gtest_filter='*Compositor*:*CompositingManager*'
run_layer bare-program "$root/scripts/with-display.sh" npx vitest run --project e2e overlay-window
unset PEBBLEWICK_NO_COMPOSITOR

echo "== host style"
if ! wait "$style_check"; then
    cat "$log_dir/style.log"
    exit 1
fi
cat "$log_dir/style.log"

passed=0
passed=$((passed + $(grep -oE 'tests passed, 0 tests failed out of [0-9]+' "$log_dir/host.log" | grep -oE '[0-9]+$' || echo 0)))
passed=$((passed + $(grep -oE '^\[  PASSED  \] [0-9]+' "$log_dir/bare-host.log" | grep -oE '[0-9]+$' || echo 0)))
for layer in pages engine program bare-program; do
    count=$(sed 's/\x1b\[[0-9;]*m//g' "$log_dir/$layer.log" | grep -E '^ +Tests +[0-9]+ passed' | grep -oE '[0-9]+ passed' | grep -oE '[0-9]+' || echo 0)
    passed=$((passed + count))
done
echo "all layers: $passed passed, 0 failed"
