#!/usr/bin/env bash
# The host's formatting (.clang-format) and its chosen static checks (.clang-tidy), over the
# compile commands of the build in build/. Fails on any difference or finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.hpp' ':!pages/')
clang-format --dry-run --Werror "${sources[@]}"
echo "clang-format: ${#sources[@]} files as formatted"

run-clang-tidy -p build -quiet -j "$(nproc)" "$root/src/" >"$root/build/clang-tidy.log" 2>&1 || {
    sed 's/\x1b\[[0-9;]*m//g' "$root/build/clang-tidy.log" | grep -E -A3 'warning:|error:' | head -100
    echo "clang-tidy: findings (whole log in build/clang-tidy.log)"
    exit 1
}
echo "clang-tidy: no findings in src/"
