#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ in build-fuzz (clang, AddressSanitizer and UBSan) and runs
# each for N seconds (default 60), at most four at a time, over its committed seed corpus. New
# inputs go to a scratch corpus in build-fuzz, so fuzz/<name>/corpus only grows by hand.
# With N=0 or --corpus-only each target runs once over its committed corpus, the quick check.
# Prints one line per target; fails on any crash, leak, timeout or sanitizer report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"

usage() {
    echo "usage: scripts/fuzz.sh [seconds-per-target] [--corpus-only]" >&2
    exit 2
}

seconds=60
corpus_only=false
for argument in "$@"; do
    case "$argument" in
    --corpus-only) corpus_only=true ;;
    '' | *[!0-9]*) usage ;;
    *) seconds=$argument ;;
    esac
done
[ "$seconds" -eq 0 ] && corpus_only=true

cores=$(nproc)
jobs=$((cores < 4 ? cores : 4))

started=$SECONDS
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
nice -n 10 ninja -C "$build" -j "$jobs" --quiet | { grep -v "^ninja: no work to do" || true; }
echo "fuzz: build ready in $((SECONDS - started)) s"

mapfile -t targets < <(find "$root/fuzz" -mindepth 2 -maxdepth 2 -name '*_fuzzer.cpp' -printf '%f\n' |
    sed 's/_fuzzer\.cpp$//' | sort)

run_target() {
    local name=$1
    local findings="$build/findings/$name"
    local scratch="$build/corpus/$name"
    local log="$build/logs/$name.log"
    rm -rf "$findings"
    mkdir -p "$findings" "$scratch" "$build/logs"
    local mode=(-max_total_time="$seconds")
    if $corpus_only; then
        # An empty scratch corpus: the check sees the committed inputs alone.
        scratch="$build/corpus-check/$name"
        rm -rf "$scratch"
        mkdir -p "$scratch"
        mode=(-runs=0)
    fi
    local dictionary=()
    if [ -f "$root/fuzz/$name/$name.dict" ]; then
        dictionary=(-dict="$root/fuzz/$name/$name.dict")
    fi
    local status=0
    UBSAN_OPTIONS=print_stacktrace=1 nice -n 10 "$build/${name}_fuzzer" "${mode[@]}" "${dictionary[@]}" \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$scratch" "$root/fuzz/$name/corpus" >"$log" 2>&1 || status=$?
    echo "$status" >"$log.status"
}

running=0
for name in "${targets[@]}"; do
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

failed=0
for name in "${targets[@]}"; do
    log="$build/logs/$name.log"
    status=$(cat "$log.status")
    executions=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
    edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || echo "?")
    features=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || echo "?")
    findings=$(find "$build/findings/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) | wc -l)
    printf 'fuzz: %-16s %10s execs  cov %5s edges  ft %6s  %d findings\n' \
        "$name" "$executions" "$edges" "$features" "$findings"
    if [ "$status" -ne 0 ] || [ "$findings" -gt 0 ]; then
        failed=1
        grep -E '^broken: |^SUMMARY: |ERROR: libFuzzer|runtime error' "$log" | head -5 | sed 's/^/    /'
        find "$build/findings/$name" -type f | sed 's/^/    input: /'
        echo "    log: $log"
    fi
done
echo "fuzz: ${#targets[@]} targets in $((SECONDS - started)) s"
exit "$failed"
