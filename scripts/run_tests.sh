#!/usr/bin/env bash
# Builds the whole test suite twice, as released and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it each time. Fails when any test fails.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# man-db and groff-base render the manual pages; lintian checks the Debian package.
"$top/scripts/ensure_packages.sh" cmake g++ make libgtest-dev man-db groff-base lintian
jobs=$(nproc 2>/dev/null || echo 2)

# The tier of whole runs with the real 7PLUS runs when ZWIRB_TEST_7PLUS names a binary (a path, or
# a name looked up along PATH); the tests get it as an absolute path and skip without it.
if [ -n "${ZWIRB_TEST_7PLUS:-}" ]; then
    coder=$(command -v -- "$ZWIRB_TEST_7PLUS" || true)
    if [ -z "$coder" ] || [ -d "$coder" ] || [ ! -x "$coder" ]; then
        echo "== ZWIRB_TEST_7PLUS=$ZWIRB_TEST_7PLUS names no executable 7PLUS" >&2
        exit 1
    fi
    case $coder in /*) ;; *) coder="$(cd "$(dirname -- "$coder")" && pwd)/$(basename -- "$coder")" ;; esac
    export ZWIRB_TEST_7PLUS=$coder
    echo "== the tier against the real 7PLUS runs, with $coder"
else
    echo "== the tier against the real 7PLUS does not run: ZWIRB_TEST_7PLUS is unset"
fi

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
