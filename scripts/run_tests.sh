#!/usr/bin/env bash
# Builds the whole test suite twice, as released and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it each time. Fails when any test fails.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# man-db and groff-base render the manual pages; lintian checks the Debian package.
"$top/scripts/ensure_packages.sh" cmake g++ make libgtest-dev man-db groff-base lintian
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

echo "== as released"
run_suite "$top/build" -DCMAKE_BUILD_TYPE=Release
echo "== under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DZWIRB_SANITIZE=ON
echo "== all tests passed"
