#!/usr/bin/env bash
# Builds the whole test suite twice, as released and under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it each time; then cross-builds it for arm64 and armhf
# and runs it under qemu-user, and for Windows and runs it under Wine. Fails when any test
# fails. The last lines name the tests that skipped, one line per reason.
# ZWIRB_SKIP_WINDOWS=1 leaves the Windows part out for a quick local run (never in CI);
# ZWIRB_JOBS sets how many jobs build and test at once (default: one per core).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# man-db and groff-base render the manual pages; lintian checks the Debian package, whose
# dependencies dpkg-dev's dpkg-shlibdeps finds; gettext makes and checks the catalogs; locales has
# the sources the tests make their English locale from.
"$top/scripts/ensure_packages.sh" cmake g++ make libgtest-dev gettext locales man-db groff-base lintian dpkg-dev clang-format
jobs=${ZWIRB_JOBS:-$(nproc 2>/dev/null || echo 2)}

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
# Its Windows twin runs under Wine when ZWIRB_TEST_7PLUS_EXE names a 7PLUS.EXE (a file; the tests
# get it as an absolute path and skip without it).
if [ -n "${ZWIRB_TEST_7PLUS_EXE:-}" ]; then
    if [ ! -f "$ZWIRB_TEST_7PLUS_EXE" ]; then
        echo "== ZWIRB_TEST_7PLUS_EXE=$ZWIRB_TEST_7PLUS_EXE names no file" >&2
        exit 1
    fi
    exe="$(cd "$(dirname -- "$ZWIRB_TEST_7PLUS_EXE")" && pwd)/$(basename -- "$ZWIRB_TEST_7PLUS_EXE")"
    export ZWIRB_TEST_7PLUS_EXE=$exe
    if [ "${ZWIRB_SKIP_WINDOWS:-0}" = 1 ] && [ "${CI:-}" != true ]; then
        echo "== the Windows tier against the real 7PLUS.EXE does not run: ZWIRB_SKIP_WINDOWS=1"
    else
        echo "== the Windows tier against the real 7PLUS.EXE runs, with $exe"
    fi
else
    echo "== the Windows tier against the real 7PLUS.EXE does not run: ZWIRB_TEST_7PLUS_EXE is unset"
fi

# Each stage says how long it took; the whole command ends with its own time.
finish_stage() {
    [ -z "${stage_name:-}" ] || echo "== $stage_name: $((SECONDS - stage_start)) s"
    stage_name=
}
stage() {
    finish_stage
    stage_name=$1
    stage_start=$SECONDS
    echo "== $1"
}

# Each stage's ctest writes a JUnit file, from which the last lines name what skipped.
junit_files=()
run_ctest() {
    local label=$1 dir=$2
    shift 2
    junit_files+=("$label=$dir/junit.xml")
    rm -f "$dir/junit.xml"
    ctest --test-dir "$dir" --output-on-failure --output-junit "$dir/junit.xml" "$@"
}

run_suite() {
    local label=$1 dir=$2
    shift 2
    cmake -S "$top" -B "$dir" -DZWIRB_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    run_ctest "$label" "$dir" -j "$jobs"
}

# The arm stages run zwirb and the test programs under qemu-user, and every program they start
# must be the build machine's own. A binfmt_misc handler for ARM (machine-wide) would start a
# foreign program all the same and hide a fault there, so with one registered the stage fails;
# none is ever registered here, and qemu-user comes without qemu-user-binfmt.
arm_handlers() {
    local entry
    for entry in /proc/sys/fs/binfmt_misc/*; do
        [ -f "$entry" ] || continue
        case ${entry##*/} in
            register | status) ;;
            qemu-arm* | qemu-aarch64*) echo "$entry" ;;
            *) grep -qE '^interpreter .*/qemu-(arm|aarch64)[^/]*$' "$entry" 2>/dev/null && echo "$entry" ;;
        esac
    done
    return 0
}
cross_suite() {
    local arch=$1 triplet=$2 dir=$top/build-$1-tests handlers
    handlers=$(arm_handlers)
    if [ -n "$handlers" ]; then
        echo "== binfmt_misc handlers for ARM are registered on this machine:" $handlers >&2
        echo "== the $arch stage runs only where none is (remove them with: echo -1 > FILE)" >&2
        exit 1
    fi
    cmake -S "$top" -B "$dir" -DZWIRB_TESTS=ON -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$triplet.cmake" >/dev/null
    cmake --build "$dir" -j "$jobs"
    # A handler that this machine's listing does not show (one of a container's host) starts
    # the foreign program by itself; the shell says "Exec format error" (126) where none does.
    local started=0
    "$dir/zwirb" -h >/dev/null 2>&1 || started=$?
    if [ "$started" != 126 ]; then
        echo "== $dir/zwirb, built for $arch, started without the emulator: a binfmt_misc handler is registered" >&2
        exit 1
    fi
    run_ctest "$arch" "$dir" -j "$jobs"
}

# The last lines: the tests that skipped, by reason; after the Wine server's end, on every end.
finish() {
    local status=$?
    [ -z "${wine_prefix_started:-}" ] || "$top/cmake/wine-run.sh" --server-stop
    "$top/scripts/skipped_tests.sh" "${junit_files[@]}" || true
    return "$status"
}
trap finish EXIT

# The test command builds in folders of its own, so the program's, the demo's and the Windows
# zip's builds are never undone by it.
stage "as released"
run_suite "as released" "$top/build-tests" -DCMAKE_BUILD_TYPE=Release
stage "under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite "sanitizers" "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DZWIRB_SANITIZE=ON
# Cross-built with Debian's cross compilers, run under qemu-user with the cross libraries as
# the sysroot; armhf with 64-bit file offsets and time (see cmake/arm-linux-gnueabihf.cmake).
"$top/scripts/ensure_packages.sh" g++-aarch64-linux-gnu g++-arm-linux-gnueabihf
"$top/scripts/ensure_packages.sh" --no-install-recommends qemu-user
stage "for arm64, under qemu-aarch64"
cross_suite arm64 aarch64-linux-gnu
stage "for armhf, under qemu-arm"
cross_suite armhf arm-linux-gnueabihf
if [ "${ZWIRB_SKIP_WINDOWS:-0}" = 1 ] && [ "${CI:-}" != true ]; then
    finish_stage
    echo "== for Windows: skipped (ZWIRB_SKIP_WINDOWS=1)"
else
    stage "for Windows, under Wine"
    "$top/scripts/ensure_packages.sh" tmux
    win=$top/build-windows-tests
    ZWIRB_JOBS=$jobs "$top/scripts/build_windows.sh" --tests "$win" >/dev/null
    # One Wine server for the whole run, in the build's own prefix (made here if it is new),
    # ended after the last test whatever their outcome.
    export WINEPREFIX=$win/wine-prefix
    "$top/cmake/wine-run.sh" --server-start
    wine_prefix_started=yes
    # Wine's process start fails now and then (CreateProcess error 1359) when many programs
    # start at once; the Windows tests run at most six at a time.
    run_ctest "Windows" "$win" -j "$((jobs < 6 ? jobs : 6))"
fi
finish_stage
echo "== all tests passed, in $SECONDS s"
