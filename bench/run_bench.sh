#!/usr/bin/env bash
# Benchmark runner: builds zwirb in Release and the helpers of bench/, makes its own directories,
# on disk and on tmpfs, and times what a run costs beyond the decoder's own work against a
# baseline timed in the same call. Not part of the tests. Prints a table; exits 1 when a target
# is missed.
#
# How it times: every figure is whole processes, started by bench/time_runs without a shell,
# zwirb and its baseline in turn (A B A B ...) after warm-up runs of each, in the same directory,
# with the same output target for both (/dev/null: a pipe would charge find for the 20,000 lines
# it prints and zwirb for almost nothing). Each cell is min/median/max in ms over the counted
# runs; the ratio is the ratio of the medians of wall time (the cpu column: the same of user +
# system time, which waiting for a processor on a busy machine does not move). Every timed
# directory is made once and left alone for a few seconds first, as a mailbox usually is.
#
# BENCH_RUNS (default 21) counts the runs of the small figures, BENCH_BIG_RUNS (default 11)
# those over 100,000 files and of the 1,000 decodes. BENCH_DISK (default the build folder) and
# BENCH_TMPFS (default /dev/shm) say where the directories go; rows whose place is not of its
# kind are left out, with a note.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
helpers=$build/helpers
runs=${BENCH_RUNS:-21}
big_runs=${BENCH_BIG_RUNS:-11}
warmup=2
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
unset BASH_ENV ENV

"$top/scripts/ensure_packages.sh" cmake g++ make gettext valgrind binutils findutils

quietly() {  # runs a build step, showing its output only when it fails
    "$@" >"$build.log" 2>&1 || { cat "$build.log"; echo "bench: build step failed: $*" >&2; exit 1; }
}
echo "== building zwirb (Release) into $build, the helpers into $helpers"
mkdir -p "$build"
quietly cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=OFF
quietly cmake --build "$build" --target zwirb -j "$jobs"
quietly cmake -S "$top/bench" -B "$helpers" -DCMAKE_BUILD_TYPE=Release
quietly cmake --build "$helpers" -j "$jobs"
rm -f "$build.log"
zwirb=$build/zwirb
list=$helpers/list_dir

fs_type() { stat -f -c %T "$1" 2>/dev/null || echo unknown; }
disk_root=${BENCH_DISK:-$build}
tmpfs_root=${BENCH_TMPFS:-/dev/shm}
mkdir -p "$disk_root"
work=$(mktemp -d "$disk_root/zwirb-bench.XXXXXX")
places=(disk)
disk_type=$(fs_type "$work")
case $disk_type in tmpfs | ramfs) places=() ;; esac
tmpfs_work=""
if [ -d "$tmpfs_root" ] && [ "$(fs_type "$tmpfs_root")" = tmpfs ]; then
    tmpfs_work=$(mktemp -d "$tmpfs_root/zwirb-bench.XXXXXX")
    places+=(tmpfs)
fi
trap 'rm -rf "$work" ${tmpfs_work:+"$tmpfs_work"}' EXIT
place_dir() { if [ "$1" = disk ]; then echo "$work"; else echo "$tmpfs_work"; fi; }
mkdir "$work/res"
# The memory of the mailboxes lies in the bench's own folder, never in the user's.
export XDG_STATE_HOME=$work/state

# ---- the directories ------------------------------------------------------------------------
echo "== making the directories: disk $work ($disk_type), tmpfs ${tmpfs_work:-(none)}"
mkdir "$work/bin"
install -m 755 "$helpers/exit_at_once" "$work/bin/7plus"
export PATH="$work/bin:$PATH"

# empty_files DIR FORMAT COUNT [FILTER]: COUNT empty files named by FORMAT (a seq format) in DIR,
# the names passed through FILTER first, dated long before the run so the scan's age test lets
# each through.
empty_files() {
    mkdir -p "$1"
    (cd "$1" && seq -f "$2" 1 "$3" | ${4:-cat} | xargs touch -d '2000-01-01 00:00:00')
}

# A run's decode log holds 255 entries and a run that would take on more ends there (status 8),
# so the 1,000 sets lie in four directories of 250, and every command runs once in each.
sets_per_dir=250
set_dirs=(1 2 3 4)
set_args=()
for d in "${set_dirs[@]}"; do
    mkdir -p "$work/sets/$d"
    for ((n = 1; n <= sets_per_dir; n++)); do
        printf -v base 's%04d' "$n"
        printf ' go_7+. 001 of 001 S%04d.BIN    0000100 0000001 (7PLUS v2.2)\n' "$n" >"$work/sets/$d/$base.p01"
    done
    set_args+=(--in "$work/sets/$d")
done

# In each place: 100,000 empty files that nothing qualifies (valid lower-case 8.3 names of an
# extension the scan excludes); 20,000 long names whose first characters differ from name to
# name, and 20,000 that share them as one station's mails do.
big=100000
others=20000
varied() { rev | sed 's/$/-Mail-DL1ABC.txt/'; }  # 00001 to 10000-Mail-DL1ABC.txt, ...
for root in "$work" ${tmpfs_work:+"$tmpfs_work"}; do
    empty_files "$root/walk" 'f%06g.zip' "$big"
    empty_files "$root/varied" '%05g' "$others" varied
    empty_files "$root/long" 'DL1ABC-Nachricht-%05g.txt' "$others"
done
# 10 files; 100,000 long names, the memory a big directory costs.
empty_files "$work/small" 'f%06g.zip' 10
empty_files "$work/longbig" 'DL1ABC-Nachricht-%06g.txt' "$big"
# A mailbox of 200 sets of 5 parts; the same beside 20,000 other files, half of them with 8.3
# names and half with long names.
mailbox_sets=200
mkdir -p "$work/names/sets" "$work/names/crowd"
for ((n = 1; n <= mailbox_sets; n++)); do
    for ((p = 1; p <= 5; p++)); do
        printf ' go_7+. %03d of 005 M%04d.BIN    0000500 0000001 (7PLUS v2.2)\n' "$p" "$n" >"$work/names/sets/m$(printf %04d "$n").p0$p"
    done
done
cp "$work/names/sets/"* "$work/names/crowd/"
empty_files "$work/names/crowd" 'f%05g.txt' $((others / 2))
empty_files "$work/names/crowd" 'Langer-Name-%05g.txt' $((others / 2))

# A mailbox worked every day: 300 mails, 100 of them holding a single-part file, and a decoder
# that extracts and decodes them. The first run works it; the second finds nothing new.
mails=300
mkdir -p "$work/mailbox" "$work/mbin"
install -m 755 "$helpers/mailbox_coder" "$work/mbin/7plus"
for ((n = 1; n <= mails; n++)); do
    {
        printf 'From DL1ABC\nSubject: Nachricht %d\n\nHallo, 73 de DL1ABC\n' "$n"
        if [ $((n % 3)) -eq 0 ]; then
            printf ' go_7+. 001 of 001 M%04d.TXT     0000900 0780 00F (7PLUS v2.2)\n' "$n"
            printf 'code line\n stop_7+. (M%04d.7PL) [5D966938]\n' "$n"
        fi
    } >"$work/mailbox/DL1ABC-Nachricht-$(printf %03d "$n").txt"
done
touch -d '2000-01-01 00:00:00' "$work/mailbox/"*
coder_log=$work/mailbox-coder.log
(cd "$work/mailbox" && BENCH_CODER_LOG=$coder_log PATH="$work/mbin:$PATH" "$zwirb" /g /k </dev/null >"$work/first.out" 2>&1) ||
    { cat "$work/first.out" >&2; echo "bench: the first run over the mailbox failed" >&2; exit 1; }
first_calls=$(wc -l <"$coder_log")
[ "$first_calls" -eq $((mails + mails / 3)) ] ||
    { tail -20 "$work/first.out" >&2; echo "bench: the first run started the decoder $first_calls times" >&2; exit 1; }

# zwirb trusts what it saw of a directory only once it has been left alone for a while.
sleep 3

# ---- running and timing -----------------------------------------------------------------------

# expect DIR ZWIRB-ARGS... -- PATTERN COUNT...: one run of zwirb whose output holds each pattern
# exactly COUNT times and whose status is 0, so every timed run is known to do the work it should.
expect() {
    local dir=$1 args=() status=0
    shift
    while [ "$1" != "--" ]; do args+=("$1"); shift; done
    shift
    (cd "$dir" && "$zwirb" "${args[@]}" </dev/null >"$work/check.out" 2>&1) || status=$?
    while [ $# -gt 0 ]; do
        local got
        got=$(grep -c -- "$1" "$work/check.out" || true)
        if [ "$status" -ne 0 ] || [ "$got" -ne "$2" ]; then
            echo "bench: zwirb ${args[*]} in $dir: status $status, '$1' $got times (want $2):" >&2
            head -20 "$work/check.out" >&2
            exit 1
        fi
        shift 2
    done
}

# measure KEY RUNS TIME_RUNS-ARGS...: the commands in turn, RUNS counted runs after the warm-up;
# one line per turn under KEY: wall, cpu and peak KiB of each command.
measure() {
    local key=$1 count=$2
    shift 2
    "$helpers/time_runs" --runs "$count" --warmup "$warmup" "$@" >"$work/res/$key" ||
        { echo "bench: timing failed: $key" >&2; exit 1; }
}

heap_allocs() {  # heap_allocs DIR PROGRAM [ARG...]: the allocations valgrind counts in one run
    local dir=$1 count     # (and, in xtree.kcg, where each was made)
    shift
    (cd "$dir" && valgrind --tool=memcheck --log-file="$work/valgrind.log" --xtree-memory=full \
        --xtree-memory-file="$work/xtree.kcg" "$@" </dev/null >/dev/null 2>&1) || true
    count=$(sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' "$work/valgrind.log" | tr -d ,)
    [ -n "$count" ] || { echo "bench: valgrind gave no count for $* in $dir" >&2; cat "$work/valgrind.log" >&2; exit 1; }
    echo "$count"
}

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null || echo unknown)
echo "== 1. per-decode overhead: $((sets_per_dir * ${#set_dirs[@]})) sets, a decoder that exits at once ($big_runs runs)"
expect "$work/sets/1" /d -- "Decodieren von" "$sets_per_dir"
measure decode "$big_runs" "${set_args[@]}" -- "$zwirb" /d --vs "$helpers/spawn_loop" "$work/bin/7plus" "$sets_per_dir" \
    --vs bash -c 'for f in *.p01; do 7plus "$f"; done'

echo "== 2. /d over $big 8.3 names and $others long names, on ${places[*]} ($big_runs and $runs runs)"
for place in "${places[@]}"; do
    root=$(place_dir "$place")
    for d in walk varied long; do expect "$root/$d" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1; done
    measure "walk_$place" "$big_runs" --in "$root/walk" -- "$zwirb" /d --vs find . -maxdepth 1 -type f --vs "$list"
    measure "varied_$place" "$runs" --in "$root/varied" -- "$zwirb" /d --vs find . -maxdepth 1 -type f --vs "$list"
    measure "long_$place" "$runs" --in "$root/long" -- "$zwirb" /d --vs find . -maxdepth 1 -type f --vs "$list"
done
expect "$work/walk" /g /d -- "Extrahieren von" 0 "Keine Files zum Decodieren extrahiert" 1
measure scan "$big_runs" --in "$work/walk" -- "$zwirb" /g /d --vs find . -maxdepth 1 -type f

echo "== 3. memory: 10 files, $big long names ($runs and $big_runs runs)"
expect "$work/small" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1
expect "$work/longbig" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1
measure small "$runs" --in "$work/small" -- "$zwirb" /d --vs "$work/bin/7plus"
measure longbig "$big_runs" --in "$work/longbig" -- "$zwirb" /d --vs find . -maxdepth 1 -type f

echo "== 3. heap allocations (valgrind)"
if readelf -d "$zwirb" | grep -q 'NEEDED.*libstdc++'; then
    runtime=runtime_baseline_cxx runtime_note="C and C++ runtime"
else
    runtime=runtime_baseline runtime_note="C runtime"
fi
allocs_runtime=$(heap_allocs "$work/small" "$helpers/$runtime")
allocs_small=$(heap_allocs "$work/small" "$zwirb" /d)
allocs_big=$(heap_allocs "$work/walk" "$zwirb" /d)
cp "$work/xtree.kcg" "$work/xtree_big.kcg"

echo "== 5. names: $mailbox_sets sets of 5 parts, alone and beside $others other files ($runs runs)"
expect "$work/names/sets" /d -- "Decodieren von" "$mailbox_sets"
expect "$work/names/crowd" /d -- "Decodieren von" "$mailbox_sets"
measure sets "$runs" --in "$work/names/sets" -- "$zwirb" /d --vs bash -c 'for f in *.p01; do 7plus "$f"; done'
measure crowd "$runs" --in "$work/names/crowd" -- "$zwirb" /d --vs bash -c 'for f in *.p01; do 7plus "$f"; done'

echo "== 6. a second run over the worked mailbox of $mails mails ($runs runs)"
(cd "$work/mailbox" && BENCH_CODER_LOG=$coder_log PATH="$work/mbin:$PATH" "$zwirb" /g /k </dev/null >"$work/check.out" 2>&1) ||
    { cat "$work/check.out" >&2; echo "bench: the second run over the mailbox failed" >&2; exit 1; }
grep -q "Unveränderte Mails übergangen: $mails" "$work/check.out" ||
    { cat "$work/check.out" >&2; echo "bench: the second run did not pass over the $mails mails" >&2; exit 1; }
measure daily "$runs" --in "$work/mailbox" -- env BENCH_CODER_LOG="$coder_log" PATH="$work/mbin:$PATH" "$zwirb" /g /k \
    --vs find . -maxdepth 1 -type f -printf '%s %T@\n'
[ "$(wc -l <"$coder_log")" -eq "$first_calls" ] || { echo "bench: a second run started the decoder" >&2; exit 1; }

# The correction run: 1,000 correction files beside the 100,000, each naming a missing part.
cors=1000
for ((n = 1; n <= cors; n++)); do
    printf -v base 'n%04d' "$n"
    printf ' go_text. %s.cor\n7PLUS correction: N%04d.BIN 100 001 [x]\n' "$base" "$n" >"$work/walk/$base.cor"
done
sleep 3
echo "== 2. correction run over $((big + cors)) files, $cors of them .cor"
# A run that takes longer than 10 s is timed once only.
checked_at=$(date +%s)
expect "$work/walk" /c -- "Korrektur von" 0 "Keine 7Plus-Files gefunden" 1
cor_seconds=$(($(date +%s) - checked_at))
cor_runs=$big_runs
[ "$cor_seconds" -le 10 ] || cor_runs=1
echo "   one run took about $cor_seconds s: $cor_runs run(s)"
measure cor "$cor_runs" --in "$work/walk" -- "$zwirb" /c --vs find . -maxdepth 1 -type f

echo "== 4. start-up ($runs runs of 200 starts)"
starts=200
measure start "$runs" --in "$work/small" --repeat "$starts" -- "$zwirb" -h --vs /bin/true

# ---- the table --------------------------------------------------------------------------------
missed=0
line() { printf '%-44s %22s %22s %7s %6s %17s %11s  %s\n' "$@"; }

# column KEY COMMAND FIGURE: the column of a figure (wall, cpu, peak) of a command (0, 1, ...).
column() {
    local at
    case $3 in wall) at=1 ;; cpu) at=2 ;; *) at=3 ;; esac
    awk -v c=$((3 * $2 + at)) '{ print $c }' "$work/res/$1" | sort -g
}
# median KEY COMMAND FIGURE
median() {
    column "$@" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# spread KEY COMMAND FIGURE SCALE DIGITS: min/median/max, each times SCALE
spread() {
    column "$1" "$2" "$3" | awk -v k="$4" -v d="$5" '{ v[NR] = $1 * k }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.*f/%.*f/%.*f", d, v[1], d, m, d, v[NR] }'
}
# pairs KEY B: min/median/max of the turn-by-turn ratios of wall time, zwirb to command B; a wide
# spread says the machine was busy while the row was timed.
pairs() {
    awk -v b=$((3 * $2 + 1)) '{ print ($b > 0) ? $1 / $b : 0 }' "$work/res/$1" | sort -g |
        awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                                  printf "%.2f/%.2f/%.2f", v[1], m, v[NR] }'
}
quotient() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }

verdict() {  # verdict VALUE TARGET: pass, FAIL, or - for a figure only reported
    [ "$2" != report ] || { echo "-"; return; }
    awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "pass" : "FAIL" }'
}

# row FIGURE KEY B TARGET [STARTS]: zwirb (command 0) against command B of the same measurement;
# times in ms (per start where a run is STARTS starts), the ratios of the medians.
row() {
    local figure=$1 key=$2 b=$3 target=$4 per=${5:-1} wall cpu digits=1 v
    [ "$per" -eq 1 ] || digits=3
    wall=$(quotient "$(median "$key" 0 wall)" "$(median "$key" "$b" wall)")
    cpu=$(quotient "$(median "$key" 0 cpu)" "$(median "$key" "$b" cpu)")
    v=$(verdict "$wall" "$target")
    [ "$v" != FAIL ] || missed=1
    [ "$target" = report ] || target="<= $target"
    line "$figure" "$(spread "$key" 0 wall "$((1000 / per))e0" $digits)" \
        "$(spread "$key" "$b" wall "$((1000 / per))e0" $digits)" "$wall" "$cpu" "$(pairs "$key" "$b")" "$target" "$v"
}

# memory_row FIGURE KEY COMMAND LIMIT: the peak resident memory of a command, in KiB
memory_row() {
    local v med target=$4
    med=$(median "$2" "$3" peak)
    v=$(verdict "$med" "$target")
    [ "$v" != FAIL ] || missed=1
    [ "$target" = report ] || target="<= $target"
    line "$1" "$(spread "$2" "$3" peak 1 0) KiB" "-" "-" "-" "-" "$target" "$v"
}

count_row() {  # count_row FIGURE A B: heap allocation counts, A equal to B
    local v=pass
    [ "$2" -eq "$3" ] || { v=FAIL; missed=1; }
    line "$1" "$2" "$3" "$(quotient "$2" "$3")" "-" "-" "equal" "$v"
}

decodes=$((sets_per_dir * ${#set_dirs[@]}))
echo
line "figure" "zwirb ms min/med/max" "baseline ms" "wall" "cpu" "pairs" "target" "result"
row "1. $decodes decodes /d : spawn loop" decode 1 1.05
row "1. $decodes decodes /d : bash for-loop" decode 2 report
for place in "${places[@]}"; do
    row "2. /d $big 8.3 names, $place : find" "walk_$place" 1 1.20
    row "   the same : bare listing" "walk_$place" 2 report
done
for place in "${places[@]}"; do
    row "2. /d $others long names, $place : find" "varied_$place" 1 1.30
    row "   the same : bare listing" "varied_$place" 2 report
    row "2. /d $others long, one prefix, $place : find" "long_$place" 1 1.30
    row "   the same : bare listing" "long_$place" 2 report
done
row "2. /d $big long names, disk : find" longbig 1 report
row "2. /g /d (scan) $big 8.3 names : find" scan 1 report
row "2. /c $((big + cors)) files, $cors .cor : find" cor 1 report
memory_row "3. peak RSS, the harness's floor" small 1 report
memory_row "3. peak RSS /d, 10 files" small 0 2560
for place in "${places[@]}"; do memory_row "3. peak RSS /d, $big 8.3 names, $place" "walk_$place" 0 report; done
memory_row "3. peak RSS /d, $others long, one prefix" "long_${places[0]}" 0 12288
memory_row "3. peak RSS /d, $big long names" longbig 0 12288
count_row "3. heap allocs /d, $big : 10 files" "$allocs_big" "$allocs_small"
count_row "3. heap allocs /d : $runtime_note alone" "$allocs_big" "$allocs_runtime"
row "4. start-up -h : /bin/true, per start" start 1 2.0 "$starts"
row "5. $mailbox_sets sets of 5 /d : bash for-loop" sets 1 1.10
row "5. the same beside $others others : bash loop" crowd 1 1.20
row "6. second /g /k over $mails mails : find" daily 1 2.0
echo
echo "runs: $runs counted (figures 3 to 6 and the long names), $big_runs (the decodes and the $big files),"
echo "$cor_runs (the /c run), each after $warmup warm-up runs; the commands of a row in turn, A B A B ..."
echo "cells: wall ms min/median/max of whole processes (of 200 starts for figure 4, per start);"
echo "wall, cpu: the ratio of the medians of wall time, and of user + system time (the target is"
echo "judged on wall); pairs: min/median/max of the turn-by-turn ratios of wall time"
echo "load average of the machine: $load_before at the start of the timing, $(cut -d ' ' -f 1-3 /proc/loadavg) at its end"
echo "places: disk $work ($disk_type), tmpfs ${tmpfs_work:-none}; the decodes and figures 3 to 6 on disk"
echo "find: find . -maxdepth 1 -type f; bare listing: readdir alone (bench/list_dir.cpp)"
echo "peak RSS: min/median/max of the kernel's count; no figure reads below the harness's floor"
awk -v z="$(median decode 0 wall)" -v l="$(median decode 1 wall)" -v n="$decodes" \
    'BEGIN { printf "per decode: zwirb %.1f us, spawn loop %.1f us, the difference %.1f us\n", z / n * 1e6, l / n * 1e6, (z - l) / n * 1e6 }'
echo "heap allocations: valgrind's count of one run; runtime alone: $runtime, linked as zwirb is"
if [ "$allocs_big" -ne "$allocs_runtime" ]; then
    echo "where the allocations of zwirb /d over $big files come from (valgrind xtree, blocks in totBk):"
    callgrind_annotate --inclusive=yes "$work/xtree_big.kcg" 2>/dev/null |
        awk '/file:function/ { on = 1; getline; next } on && NF == 0 { exit } on' | sed 's/^/    /'
fi
[ "${#places[@]}" -eq 2 ] || echo "note: only ${places[*]:-no place} could be had here: the rows of the other are left out"
if [ $missed -ne 0 ]; then
    echo "bench: a target was missed"
    exit 1
fi
echo "bench: all targets met"
