#!/usr/bin/env bash
# The Windows benchmark of walks, under Wine: cross-builds bench/win32/walk_bench.exe with the
# Windows backend (Release, as scripts/build_windows.sh builds zwirb.exe), runs it once in a Wine
# prefix of its build folder over two directories of 6,000 files, half of them long-named, and
# prints each figure as a ratio to the system's own calls timed in that same process. Not part of
# the tests. Exits 1 when a target is missed. BENCH_RUNS (default 11) sets the samples.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-wine-bench
runs=${BENCH_RUNS:-11}
unset BASH_ENV ENV

"$top/scripts/ensure_packages.sh" cmake make gettext g++-mingw-w64-x86-64-posix wine64

work=$(mktemp -d "${TMPDIR:-/tmp}/zwirb-wine-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

quietly() {  # runs a build step, showing its output only when it fails
    "$@" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "bench: build step failed: $*" >&2; exit 1; }
}
echo "== building walk_bench.exe (Release, Windows backend) into $build"
quietly cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=OFF -DZWIRB_BENCH=ON
quietly cmake --build "$build" --target walk_bench -j "${ZWIRB_JOBS:-6}"

# Two directories of 6,000 empty files: half of them 8.3 names (a third of these parts of a set,
# .p01), half long names; dated long before the run and left alone for a while, as a mailbox
# directory usually is when zwirb runs over it.
for d in a b; do
    mkdir -p "$work/data/$d"
    (cd "$work/data/$d" &&
        seq -f 'f%05g.txt' 1 2000 | xargs touch -d '2000-01-01 00:00:00' &&
        seq -f 'm%05g.p01' 1 1000 | xargs touch -d '2000-01-01 00:00:00' &&
        seq -f 'Langer-Name-%05g.txt' 1 3000 | xargs touch -d '2000-01-01 00:00:00')
done
sleep 3

echo "== running it under Wine: 2 directories of 6,000 files, $runs samples"
export WINEPREFIX=$build/wine-prefix
(cd "$work" && "$top/cmake/wine-run.sh" "$build/bench/win32/walk_bench.exe" data "$runs") >"$work/res" ||
    { echo "bench: walk_bench failed" >&2; exit 1; }

# ---- the table --------------------------------------------------------------------------------
missed=0
line() { printf '%-46s %12s %12s %8s %9s  %s\n' "$@"; }
median() {  # median COLUMN: the median of a column of the samples
    awk -v c="$1" '{ print $c }' "$work/res" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", ((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) * 1000 }'
}
# The median of the sample-by-sample ratios A/B: pairs taken side by side share the machine's
# drift, so this is steadier than a ratio of two medians.
pair_ratio() {
    awk -v a="$1" -v b="$2" '{ print ($b > 0) ? $a / $b : 0 }' "$work/res" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # row FIGURE COLUMN_A COLUMN_B TARGET (a number, or report)
    local ratio verdict target=$4
    ratio=$(pair_ratio "$2" "$3")
    if [ "$target" = report ]; then
        verdict="-"
    else
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "pass" : "FAIL" }')
        target="<= $target"
    fi
    [ "$verdict" != FAIL ] || missed=1
    line "$1" "$(median "$2") ms" "$(median "$3") ms" "$ratio" "$target" "$verdict"
}
echo
line "figure" "zwirb" "baseline" "ratio" "target" "result"
row "1. first walk *.* (names read) : listing" 1 2 1.3
row "2. later walk *.* : listing" 3 4 1.3
row "2. later walk *.P01 : listing" 5 6 1.3
row "3. 400 opens by alias, walk's entry : open+look" 7 11 1.5
row "3. 400 opens by alias, beside a walk : open+look" 8 11 1.5
row "3. 400 opens by alias, outside a walk : open+look" 9 11 report
row "3. 400 opens by alias, walk's entry : bare open" 7 10 report
row "3. 400 opens by alias, beside a walk : bare open" 8 10 report
echo
echo "times: medians of $runs samples, one process; listing: FindFirstFileExW over the directory;"
echo "by alias: textOpen of the DOS name, as the walk delivered it (the phases' opens of the walk's"
echo "entry), looked up while a walk is open (a set's later parts) or outside a walk (where each"
echo "look-up looks at the directory's identity first);"
echo "open+look: CreateFileW and GetFileType of the open file, as every reader of a file opens it"
echo "(under Wine the first use of a handle costs a call to its server, which a read pays anyway);"
echo "bare open: CreateFileW and CloseHandle alone"
echo "ratio: the median of the sample-by-sample ratios"
if [ $missed -ne 0 ]; then
    echo "bench: a target was missed"
    exit 1
fi
echo "bench: all targets met"
