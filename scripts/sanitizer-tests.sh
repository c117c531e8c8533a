#!/usr/bin/env bash
# The display-free host tests (pebblewick_host_tests, on the fake platform) built with clang under
# AddressSanitizer with UBSan (build-fuzz, shared with the fuzz targets) and under
# ThreadSanitizer (build-tsan), each run
# `runs` times in shuffled order. Fails on any sanitizer report or test failure.
# usage: scripts/sanitizer-tests.sh [runs] [asan] [tsan]   (default: 1 run of both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

runs=1
kinds=()
for argument in "$@"; do
    case "$argument" in
    asan | tsan) kinds+=("$argument") ;;
    '' | *[!0-9]*)
        echo "usage: scripts/sanitizer-tests.sh [runs] [asan] [tsan]" >&2
        exit 2
        ;;
    *) runs=$argument ;;
    esac
done
[ "${#kinds[@]}" -gt 0 ] || kinds=(asan tsan)

cores=$(nproc)
jobs=$cores

# The project configures only with the page bundle present, which it embeds into the program.
if [ ! -f "$root/pages/dist/index.html" ]; then
    (cd "$root/pages" && npm run --silent build)
fi

flags_of() {
    echo "-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=thread"
}

# AddressSanitizer with UBSan is the fuzz targets' build, whose objects serve the tests too.
build_of() {
    case "$1" in
    asan) echo "$root/build-fuzz" ;;
    tsan) echo "$root/build-tsan" ;;
    esac
}

run_tests() {
    local kind=$1 log=$2
    local binary="$(build_of "$kind")/pebblewick_host_tests"
    case "$kind" in
    asan)
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            nice -n 10 "$binary" --gtest_shuffle >"$log" 2>&1
        ;;
    tsan)
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
            nice -n 10 "$binary" --gtest_shuffle >"$log" 2>&1
        ;;
    esac
}

# A report that did not end the process (one from a child process, say) still fails the run.
sanitizer_report='ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|runtime error:'

failed=0
for kind in "${kinds[@]}"; do
    build=$(build_of "$kind")
    started=$SECONDS
    if [ "$kind" = asan ]; then
        cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    else
        # No build type: the flags above alone decide optimisation and debug information.
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=clang++ -DPEBBLEWICK_PRECOMPILED_JSON=ON \
            -DCMAKE_CXX_FLAGS="$(flags_of "$kind")" >/dev/null
    fi
    nice -n 10 ninja -C "$build" -j "$jobs" --quiet pebblewick_host_tests |
        { grep -v '^ninja: no work to do' || true; }
    echo "$kind: built in $((SECONDS - started)) s"

    for run in $(seq 1 "$runs"); do
        log="$build/host-tests-$run.log"
        started=$SECONDS
        status=0
        run_tests "$kind" "$log" || status=$?
        seed=$(grep -oE 'with a seed of [0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
        summary=$(grep -E '^\[  (PASSED|FAILED) +\]' "$log" | head -1 || true)
        if [ "$status" -eq 0 ] && ! grep -qE "$sanitizer_report" "$log"; then
            echo "$kind: run $run (seed $seed) ${summary:-no summary} in $((SECONDS - started)) s"
            continue
        fi
        failed=1
        echo "$kind: run $run (seed $seed) FAILED with status $status in $((SECONDS - started)) s; log $log"
        grep -E "$sanitizer_report|^SUMMARY: |^\[  FAILED  \]" "$log" | head -20 | sed 's/^/    /'
    done
done
exit "$failed"
