#!/usr/bin/env bash
# Builds the whole test suite twice, as released and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it each time; then cross-builds it for Windows and runs
# it under Wine. Fails when any test fails.
# ZWIRB_SKIP_WINDOWS=1 leaves the Windows part out for a quick local run (never in CI);
# ZWIRB_JOBS sets how many jobs build and test at once (default: one per core).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/ensure_packages.sh" cmake g++ make libgtest-dev man-db groff-base
jobs=${ZWIRB_JOBS:-$(nproc 2>/dev/null || echo 2)}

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
if [ "${ZWIRB_SKIP_WINDOWS:-0}" = 1 ] && [ "${CI:-}" != true ]; then
    echo "== for Windows: skipped (ZWIRB_SKIP_WINDOWS=1)"
else
    echo "== for Windows, under Wine"
    "$top/scripts/ensure_packages.sh" tmux
    ZWIRB_JOBS=$jobs "$top/scripts/build_windows.sh" "$top/build-windows" >/dev/null
    cmake --build "$top/build-windows" -j "$jobs"
    ctest --test-dir "$top/build-windows" --output-on-failure -j "$jobs"
fi
echo "== all tests passed"
