#!/usr/bin/env bash
# Benchmark runner: builds zwirb in Release and the helpers of bench/, makes its own directories in
# a temporary folder, and times what a run costs beyond the decoder's own work, each figure as a
# ratio to a baseline timed in this same run. Not part of the tests. Prints a table; exits 1 when
# a target is missed. BENCH_RUNS (default 11) and BENCH_BIG_RUNS (default 5) set the samples.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
helpers=$build/helpers
runs=${BENCH_RUNS:-11}
big_runs=${BENCH_BIG_RUNS:-5}
jobs=$(nproc 2>/dev/null || echo 2)
unset BASH_ENV ENV

"$top/scripts/ensure_packages.sh" cmake g++ make gettext valgrind binutils findutils

work=$(mktemp -d "${TMPDIR:-/tmp}/zwirb-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/res"
# The memory of the mailboxes lies in the bench's own folder, never in the user's.
export XDG_STATE_HOME=$work/state

quietly() {  # runs a build step, showing its output only when it fails
    "$@" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "bench: build step failed: $*" >&2; exit 1; }
}
echo "== building zwirb (Release) into $build, the helpers into $helpers"
quietly cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=OFF
quietly cmake --build "$build" --target zwirb -j "$jobs"
quietly cmake -S "$top/bench" -B "$helpers" -DCMAKE_BUILD_TYPE=Release
quietly cmake --build "$helpers" -j "$jobs"
zwirb=$build/zwirb

# ---- the directories ------------------------------------------------------------------------
echo "== making the directories in $work"
mkdir "$work/bin"
install -m 755 "$helpers/exit_at_once" "$work/bin/7plus"
export PATH="$work/bin:$PATH"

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

# 100,000 (and 10) empty files that nothing qualifies: valid lower-case 8.3 names of an extension
# the scan excludes, dated long before the run so the scan's age test lets each of them through.
big=100000
mkdir "$work/walk" "$work/small"
(cd "$work/walk" && seq -f 'f%06g.zip' 1 "$big" | xargs touch -d '2000-01-01 00:00:00')
(cd "$work/small" && seq -f 'f%06g.zip' 1 10 | xargs touch -d '2000-01-01 00:00:00')
# A mailbox of 200 sets of 5 parts; the same beside 20,000 other files, half of them with 8.3
# names and half with long names; and 20,000 long-named files alone.
mailbox_sets=200
others=20000
mkdir -p "$work/names/sets" "$work/names/crowd" "$work/names/long"
for ((n = 1; n <= mailbox_sets; n++)); do
    for ((p = 1; p <= 5; p++)); do
        printf ' go_7+. %03d of 005 M%04d.BIN    0000500 0000001 (7PLUS v2.2)\n' "$p" "$n" >"$work/names/sets/m$(printf %04d "$n").p0$p"
    done
done
cp "$work/names/sets/"* "$work/names/crowd/"
(cd "$work/names/crowd" && seq -f 'f%05g.txt' 1 $((others / 2)) | xargs touch -d '2000-01-01 00:00:00' &&
    seq -f 'Langer-Name-%05g.txt' 1 $((others / 2)) | xargs touch -d '2000-01-01 00:00:00')
(cd "$work/names/long" && seq -f 'DL1ABC-Nachricht-%05g.txt' 1 "$others" | xargs touch -d '2000-01-01 00:00:00')
# 100,000 long names, more than the names have room for: the memory a big directory costs.
mkdir "$work/longbig"
(cd "$work/longbig" && seq -f 'DL1ABC-Nachricht-%06g.txt' 1 "$big" | xargs touch -d '2000-01-01 00:00:00')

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

# A mailbox directory has usually been left alone for a while when zwirb runs over it, and zwirb
# may trust what it saw of a directory only then; so every timed directory is left alone first.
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

sample=0  # the sample's number; sample 0 warms up and is not kept
take() {  # take KEY TIME_RUNS-ARGS...: one sample of a command, kept under KEY
    local key=$1 line
    shift
    line=$("$helpers/time_runs" "$@") || { echo "bench: timing failed: $key" >&2; exit 1; }
    [ "$sample" -eq 0 ] || echo "$line" >>"$work/res/$key"
}

median() {  # median KEY [COLUMN]: the median of a column of the samples kept under KEY
    sort -g -k "${2:-1},${2:-1}" "$work/res/$1" |
        awk -v c="${2:-1}" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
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

echo "== 1. per-decode overhead: $((sets_per_dir * ${#set_dirs[@]})) sets, a decoder that exits at once ($runs samples)"
expect "$work/sets/1" /d -- "Decodieren von" "$sets_per_dir"
for ((sample = 0; sample <= runs; sample++)); do
    take decode_zwirb "${set_args[@]}" -- "$zwirb" /d
    take decode_limit "${set_args[@]}" -- "$helpers/spawn_loop" "$work/bin/7plus" "$sets_per_dir"
    take decode_bash "${set_args[@]}" -- bash -c 'for f in *.p01; do 7plus "$f"; done'
done

echo "== 5. names: $mailbox_sets sets of 5 parts, alone and beside $others other files; $others long names ($runs samples)"
expect "$work/names/sets" /d -- "Decodieren von" "$mailbox_sets"
expect "$work/names/crowd" /d -- "Decodieren von" "$mailbox_sets"
expect "$work/names/long" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1
for ((sample = 0; sample <= runs; sample++)); do
    take sets_zwirb --in "$work/names/sets" -- "$zwirb" /d
    take sets_bash --in "$work/names/sets" -- bash -c 'for f in *.p01; do 7plus "$f"; done'
    take crowd_zwirb --in "$work/names/crowd" -- "$zwirb" /d
    take crowd_bash --in "$work/names/crowd" -- bash -c 'for f in *.p01; do 7plus "$f"; done'
    take long_find --in "$work/names/long" -- find . -maxdepth 1 -type f
    take long_zwirb --in "$work/names/long" -- "$zwirb" /d
done

echo "== 6. a second run over the worked mailbox of $mails mails ($runs samples)"
(cd "$work/mailbox" && BENCH_CODER_LOG=$coder_log PATH="$work/mbin:$PATH" "$zwirb" /g /k </dev/null >"$work/check.out" 2>&1) ||
    { cat "$work/check.out" >&2; echo "bench: the second run over the mailbox failed" >&2; exit 1; }
grep -q "Unveränderte Mails übergangen: $mails" "$work/check.out" ||
    { cat "$work/check.out" >&2; echo "bench: the second run did not pass over the $mails mails" >&2; exit 1; }
for ((sample = 0; sample <= runs; sample++)); do
    take daily_zwirb --in "$work/mailbox" -- env BENCH_CODER_LOG="$coder_log" PATH="$work/mbin:$PATH" "$zwirb" /g /k
    take daily_find --in "$work/mailbox" -- env find . -maxdepth 1 -type f -printf '%s %T@\n'
done
[ "$(wc -l <"$coder_log")" -eq "$first_calls" ] || { echo "bench: a second run started the decoder" >&2; exit 1; }

echo "== 2. walk over $big files, and 3. memory ($big_runs samples)"
expect "$work/walk" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1
expect "$work/walk" /g /d -- "Extrahieren von" 0 "Keine Files zum Decodieren extrahiert" 1
expect "$work/small" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1
expect "$work/longbig" /d -- "Decodieren von" 0 "Keine 7Plus-Files gefunden" 1
for ((sample = 0; sample <= big_runs; sample++)); do
    take walk_find --in "$work/walk" -- find . -maxdepth 1 -type f
    take walk_decode --in "$work/walk" -- "$zwirb" /d
    take walk_scan --in "$work/walk" -- "$zwirb" /g /d
    take small_decode --in "$work/small" -- "$zwirb" /d
    take longbig_decode --in "$work/longbig" -- "$zwirb" /d
done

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

# The correction run: 1,000 correction files beside the 100,000, each naming a missing part.
cors=1000
for ((n = 1; n <= cors; n++)); do
    printf -v base 'n%04d' "$n"
    printf ' go_text. %s.cor\n7PLUS correction: N%04d.BIN 100 001 [x]\n' "$base" "$n" >"$work/walk/$base.cor"
done
sleep 3
echo "== 2. correction run over $((big + cors)) files, $cors of them .cor"
# The check run warms the caches. A run that takes longer than 10 s is timed once only.
checked_at=$(date +%s)
expect "$work/walk" /c -- "Korrektur von" 0 "Keine 7Plus-Files gefunden" 1
cor_seconds=$(($(date +%s) - checked_at))
cor_runs=$big_runs
[ "$cor_seconds" -le 10 ] || cor_runs=1
echo "   one run took about $cor_seconds s: $cor_runs sample(s)"
for ((sample = 1; sample <= cor_runs; sample++)); do
    take cor_find --in "$work/walk" -- find . -maxdepth 1 -type f
    take cor_zwirb --in "$work/walk" -- "$zwirb" /c
done

echo "== 4. start-up ($runs samples of 200 runs)"
starts=200
for ((sample = 0; sample <= runs; sample++)); do
    take start_zwirb --in "$work/small" --repeat "$starts" -- "$zwirb" -h
    take start_true --in "$work/small" --repeat "$starts" -- /bin/true
done

# ---- the table --------------------------------------------------------------------------------
missed=0
line() { printf '%-46s %13s %13s %8s %9s  %s\n' "$@"; }

# The median of the sample-by-sample ratios A/B: pairs taken side by side share the machine's
# drift, so this is steadier than a ratio of two medians.
pair_ratio() {
    paste -d ' ' "$work/res/$1" "$work/res/$2" |
        awk '{ print ($3 > 0) ? $1 / $3 : 0 }' | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

row() {  # row FIGURE KEY_A KEY_B UNIT TARGET [RUNS-PER-SAMPLE]: A against B, timed
    local figure=$1 a b ratio verdict target=$5 per=${6:-1} scale=1 digits=3
    [ "$4" = ms ] && scale=1000
    a=$(awk -v v="$(median "$2")" -v n="$per" -v k=$scale 'BEGIN { printf "%.3f", v / n * k }')
    b=$(awk -v v="$(median "$3")" -v n="$per" -v k=$scale 'BEGIN { printf "%.3f", v / n * k }')
    ratio=$(pair_ratio "$2" "$3")
    if [ "$target" = report ]; then
        verdict="-"
    else
        verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "pass" : "FAIL" }')
        target="<= $target"
    fi
    [ "$verdict" != FAIL ] || missed=1
    line "$figure" "$a $4" "$b $4" "$ratio" "$target" "$verdict"
}

count_row() {  # count_row FIGURE A B UNIT SLACK: A and B equal, or within SLACK or 5% of B
    local figure=$1 a=$2 b=$3 unit=$4 slack=$5 ratio verdict target=equal
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')
    verdict=$(awk -v a="$a" -v b="$b" -v s="$slack" \
        'BEGIN { d = a - b; if (d < 0) d = -d; print (d <= s || (s > 0 && d <= 0.05 * b)) ? "pass" : "FAIL" }')
    [ "$verdict" != FAIL ] || missed=1
    [ "$slack" -eq 0 ] || target="5%|${slack}K"
    line "$figure" "$a${unit:+ $unit}" "$b${unit:+ $unit}" "$ratio" "$target" "$verdict"
}

limit_row() {  # limit_row FIGURE VALUE UNIT LIMIT: VALUE at most LIMIT
    local verdict
    verdict=$(awk -v v="$2" -v l="$4" 'BEGIN { print (v <= l) ? "pass" : "FAIL" }')
    [ "$verdict" != FAIL ] || missed=1
    line "$1" "$2 $3" "-" "-" "<= $4 $3" "$verdict"
}

decodes=$((sets_per_dir * ${#set_dirs[@]}))
echo
line "figure" "zwirb" "baseline" "ratio" "target" "result"
row "1. $decodes decodes /d : spawn loop" decode_zwirb decode_limit s 1.05
row "1. $decodes decodes /d : bash for-loop" decode_zwirb decode_bash s report
row "2. walk $big files /d : find" walk_decode walk_find s 1.20
row "2. walk $big files /g /d (scan) : find" walk_scan walk_find s report
row "2. walk $((big + cors)) files /c, $cors .cor : find" cor_zwirb cor_find s report
limit_row "3. peak RSS /d, 10 files" "$(median small_decode 2)" KiB 2560
line "3. peak RSS /d, $big files" "$(median walk_decode 2) KiB" "-" "-" "-" "-"
limit_row "3. peak RSS /d, $big long names" "$(median longbig_decode 2)" KiB 12288
count_row "3. heap allocs /d, $big : 10 files" "$allocs_big" "$allocs_small" "" 0
count_row "3. heap allocs /d : $runtime_note alone" "$allocs_big" "$allocs_runtime" "" 0
row "4. start-up -h : /bin/true, per run" start_zwirb start_true ms 2.0 "$starts"
row "5. $mailbox_sets sets of 5 /d : bash for-loop" sets_zwirb sets_bash s 1.10
row "5. the same beside $others others : bash for-loop" crowd_zwirb crowd_bash s 1.20
row "5. $others long names /d : find" long_zwirb long_find s 1.30
limit_row "5. peak RSS /d, $others long names" "$(median long_zwirb 2)" KiB 12288
row "6. second /g /k over $mails mails : find" daily_zwirb daily_find s 2.0
echo
echo "times: medians of $runs samples (figures 1, 4 and 5), $big_runs samples (figure 2), $cor_runs (the /c run)"
echo "ratio: the median of the sample-by-sample ratios; each sample of 4 is $starts runs"
awk -v z="$(median decode_zwirb)" -v l="$(median decode_limit)" -v n="$decodes" \
    'BEGIN { printf "per decode: zwirb %.1f us, spawn loop %.1f us, the difference %.1f us\n", z / n * 1e6, l / n * 1e6, (z - l) / n * 1e6 }'
echo "heap allocations: valgrind's count of one run; runtime alone: $runtime, linked as zwirb is"
if [ "$allocs_big" -ne "$allocs_runtime" ]; then
    echo "where the allocations of zwirb /d over $big files come from (valgrind xtree, blocks in totBk):"
    callgrind_annotate --inclusive=yes "$work/xtree_big.kcg" 2>/dev/null |
        awk '/file:function/ { on = 1; getline; next } on && NF == 0 { exit } on' | sed 's/^/    /'
fi
if [ $missed -ne 0 ]; then
    echo "bench: a target was missed"
    exit 1
fi
echo "bench: all targets met"
