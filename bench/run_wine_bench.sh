#!/usr/bin/env bash
# The Windows benchmark of walks, under Wine: cross-builds bench/win32/walk_bench.exe with the
# Windows backend (Release, as scripts/build_windows.sh builds zwirb.exe), runs it once in a Wine
# prefix of its build folder over two directories of 6,000 files, half of them long-named, and
# prints each figure against the system's own calls timed in that same process, in turn with
# them. Then times zwirb.exe /d as a whole process against a whole process that only lists the
# directory, in turn (A B A B ...), both started by bench/time_runs under one Wine server. Cells
# are min/median/max in ms; ratios are ratios of the medians. Not part of the tests. Exits 1 when
# a target is missed. BENCH_RUNS (default 11) sets the samples.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-wine-bench
helpers=$build/helpers
runs=${BENCH_RUNS:-11}
unset BASH_ENV ENV

"$top/scripts/ensure_packages.sh" cmake make gettext g++ g++-mingw-w64-x86-64-posix wine64

work=$(mktemp -d "${TMPDIR:-/tmp}/zwirb-wine-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

quietly() {  # runs a build step, showing its output only when it fails
    "$@" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "bench: build step failed: $*" >&2; exit 1; }
}
echo "== building walk_bench.exe, zwirb.exe and their helpers (Release, Windows backend) into $build"
quietly cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=OFF -DZWIRB_BENCH=ON
quietly cmake --build "$build" --target walk_bench zwirb list_files exit_at_once -j "${ZWIRB_JOBS:-6}"
echo "== building the timing harness into $helpers"
quietly cmake -S "$top/bench" -B "$helpers" -DCMAKE_BUILD_TYPE=Release
quietly cmake --build "$helpers" --target time_runs -j "${ZWIRB_JOBS:-6}"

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
# For the whole processes: 3,000 8.3 names and 3,000 long names that share their first
# characters as one station's mails do, no set among them.
mkdir -p "$work/data/c"
(cd "$work/data/c" &&
    seq -f 'f%05g.txt' 1 3000 | xargs touch -d '2000-01-01 00:00:00' &&
    seq -f 'DL1ABC-Nachricht-%05g.txt' 1 3000 | xargs touch -d '2000-01-01 00:00:00')
mkdir -p "$work/wbin"
cp "$build/bench/win32/exit_at_once.exe" "$work/wbin/7plus.exe"
sleep 3

echo "== running it under Wine: 2 directories of 6,000 files, $runs samples"
export WINEPREFIX=$build/wine-prefix
(cd "$work" && "$top/cmake/wine-run.sh" "$build/bench/win32/walk_bench.exe" data "$runs") >"$work/res" ||
    { echo "bench: walk_bench failed" >&2; exit 1; }

# ---- the whole processes ----------------------------------------------------------------------
echo "== zwirb.exe /d and a bare listing as whole processes under Wine, in turn ($runs runs)"
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPATH=$(winepath -w "$work/wbin" 2>/dev/null)
export WINEDEBUG WINEDLLOVERRIDES WINEPATH
"$top/cmake/wine-run.sh" --server-start
trap '"$top/cmake/wine-run.sh" --server-stop; rm -rf "$work"' EXIT
(cd "$work/data/c" && wine "$build/zwirb.exe" /d </dev/null >"$work/check.out" 2>&1) || true
grep -q "Keine 7Plus-Files gefunden" "$work/check.out" ||
    { cat "$work/check.out" >&2; echo "bench: zwirb.exe /d did not find the directory empty of sets" >&2; exit 1; }
"$helpers/time_runs" --in "$work/data/c" --runs "$runs" --warmup 2 -- wine "$build/zwirb.exe" /d \
    --vs wine "$build/bench/win32/list_files.exe" --vs wine "$build/bench/win32/exit_at_once.exe" >"$work/whole" ||
    { echo "bench: timing the whole processes failed" >&2; exit 1; }

# ---- the table --------------------------------------------------------------------------------
missed=0
line() { printf '%-48s %22s %22s %7s %9s  %s\n' "$@"; }
# spread FILE COLUMN SCALE: min/median/max of a column, each times SCALE; median FILE COLUMN
spread() {
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk -v k="$3" '{ v[NR] = $1 * k }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f/%.1f/%.1f", v[1], m, v[NR] }'
}
median() {
    awk -v c="$2" '{ print $c }' "$1" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
row() {  # row FIGURE FILE COLUMN_A COLUMN_B TARGET (a number, or report): the ratio of the medians
    local ratio verdict target=$5
    ratio=$(awk -v a="$(median "$2" "$3")" -v b="$(median "$2" "$4")" 'BEGIN { printf "%.3f", (b > 0) ? a / b : 0 }')
    if [ "$target" = report ]; then
        verdict="-"
    else
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "pass" : "FAIL" }')
        target="<= $target"
    fi
    [ "$verdict" != FAIL ] || missed=1
    line "$1" "$(spread "$2" "$3" 1000)" "$(spread "$2" "$4" 1000)" "$ratio" "$target" "$verdict"
}
r=$work/res
echo
line "figure" "zwirb ms min/med/max" "baseline ms" "ratio" "target" "result"
row "1. first walk *.* (names read) : listing" "$r" 1 2 1.3
row "2. later walk *.* : listing" "$r" 3 4 1.3
row "2. later walk *.P01 : listing" "$r" 5 6 1.3
row "3. 400 opens by alias, walk's entry : open+look" "$r" 7 11 1.5
row "3. 400 opens by alias, beside a walk : open+look" "$r" 8 11 1.5
row "3. 400 opens by alias, outside a walk : open+look" "$r" 9 11 report
row "3. 400 opens by alias, walk's entry : bare open" "$r" 7 10 report
row "3. 400 opens by alias, beside a walk : bare open" "$r" 8 10 report
row "4. whole zwirb.exe /d, 6,000 files : listing" "$work/whole" 1 4 report
row "4. the same : a process that ends at once" "$work/whole" 1 7 report
row "4. the listing : a process that ends at once" "$work/whole" 4 7 report
echo
echo "figures 1 to 3: $runs samples in one process, each walk and open timed in turn with its"
echo "baseline; listing: FindFirstFileExW over the directory;"
echo "by alias: textOpen of the DOS name, as the walk delivered it (the phases' opens of the walk's"
echo "entry), looked up while a walk is open (a set's later parts) or outside a walk (where each"
echo "look-up looks at the directory's identity first);"
echo "open+look: CreateFileW and GetFileType of the open file, as every reader of a file opens it"
echo "(under Wine the first use of a handle costs a call to its server, which a read pays anyway);"
echo "bare open: CreateFileW and CloseHandle alone"
echo "figure 4: whole processes under one running Wine server, $runs runs of each after 2 warm-up runs,"
echo "in turn, output to /dev/null, over 3,000 8.3 names and 3,000 long names of one prefix; the"
echo "listing is bench/win32/list_files.exe, the process that ends at once the stand-in decoder"
echo "ratio: the ratio of the medians"
if [ $missed -ne 0 ]; then
    echo "bench: a target was missed"
    exit 1
fi
echo "bench: all targets met"
