#!/usr/bin/env bash
# Benchmark of the watch (zwirb /w): builds zwirb in Release and the helpers of bench/ as
# run_bench.sh does, and measures, with the mailbox decoder as 7plus, in folders of its own:
#   W1. a complete set dropped into a watched folder: the time until it is decoded, median of
#       20, against the settle time + 0.5 s
#   W2. an idle watch over 60 s: the CPU time it takes and how often it wakes (context switches)
#   W3. the resident memory after 1,000 batches that decode and delete, against that after one
#   W4. SIGTERM while the coder hangs: the time until the watch has ended, the coder with it
# Not part of the tests. Prints a table; exits 1 when a target is missed. WATCH_BATCHES (default
# 1000) and WATCH_IDLE_S (default 60) set the sizes.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
helpers=$build/helpers
batches=${WATCH_BATCHES:-1000}
idle_s=${WATCH_IDLE_S:-60}
jobs=$(nproc 2>/dev/null || echo 2)
unset BASH_ENV ENV

work=$(mktemp -d "${TMPDIR:-/tmp}/zwirb-watch-bench.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_STATE_HOME=$work/state

quietly() {
    "$@" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "bench: build step failed: $*" >&2; exit 1; }
}
echo "== building zwirb (Release) into $build, the helpers into $helpers"
quietly cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZWIRB_TESTS=OFF
quietly cmake --build "$build" --target zwirb -j "$jobs"
quietly cmake -S "$top/bench" -B "$helpers" -DCMAKE_BUILD_TYPE=Release
quietly cmake --build "$helpers" -j "$jobs"
zwirb=$build/zwirb
probe=$helpers/watch_probe
mkdir "$work/bin" "$work/hang"
install -m 755 "$helpers/mailbox_coder" "$work/bin/7plus"
printf '#!/bin/sh\necho hangs\nexec sleep 60\n' >"$work/hang/7plus"
chmod 755 "$work/hang/7plus"
export PATH="$work/bin:$PATH"

# start_watch DIR LOG [ENV...] -- ARGS...: zwirb watching DIR in the background; its pid in $watch_pid.
start_watch() {
    local dir=$1 log=$2 envs=()
    shift 2
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    mkdir -p "$dir"
    (cd "$dir" && exec env "${envs[@]}" "$zwirb" /w "$@" </dev/null >"$log" 2>&1) &
    watch_pid=$!
    pids+=("$watch_pid")
    for _ in $(seq 100); do grep -q beobachtet "$log" 2>/dev/null && return 0; sleep 0.05; done
    echo "bench: the watch in $dir did not start" >&2
    cat "$log" >&2
    exit 1
}
stop_watch() {  # stop_watch PID LOG: SIGTERM, then status 0 and the summary
    local status=0
    kill -TERM "$1"
    wait "$1" || status=$?
    [ "$status" -eq 0 ] && grep -q "Beobachtung beendet" "$2" ||
        { tail -20 "$2" >&2; echo "bench: the watch ended with status $status" >&2; exit 1; }
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== W1. 20 sets dropped into a folder watched with the settle time of 2 s"
start_watch "$work/w1" "$work/w1.log" ZWIRB_SETTLE=2 -- /k
"$probe" latency "$work/w1" 20 3000 >"$work/w1.times"
stop_watch "$watch_pid" "$work/w1.log"
latency=$(median <"$work/w1.times")
slowest=$(sort -g "$work/w1.times" | tail -1)

echo "== W2. an idle watch over $idle_s s"
start_watch "$work/w2" "$work/w2.log" -- /g /k
sleep 3
read -r idle_ms idle_wakes < <("$probe" idle "$watch_pid" "$idle_s")
stop_watch "$watch_pid" "$work/w2.log"

echo "== W3. $batches batches that decode a set and delete its parts (settle time 0.1 s)"
start_watch "$work/w3" "$work/w3.log" ZWIRB_SETTLE=0.1 -- /k
read -r rss_first rss_last rss_peak < <("$probe" batches "$work/w3" "$watch_pid" "$batches")
stop_watch "$watch_pid" "$work/w3.log"
decoded=$(grep -c "Decodieren von" "$work/w3.log" || true)
[ "$decoded" -eq "$batches" ] || { echo "bench: W3 decoded $decoded sets, not $batches" >&2; exit 1; }

echo "== W4. SIGTERM while the coder hangs"
mkdir -p "$work/w4"
printf ' go_7+. 001 of 001 H.BIN        0000100 0040 001 (7PLUS v2.2)\ncode line\n stop_7+. (H.7PL) [5D966938]\n' \
    >"$work/w4/h.7pl"
start_watch "$work/w4" "$work/w4.log" PATH="$work/hang:/usr/bin:/bin" -- /k
for _ in $(seq 200); do grep -q hangs "$work/w4.log" && break; sleep 0.01; done
grep -q hangs "$work/w4.log" || { cat "$work/w4.log" >&2; echo "bench: W4's coder never started" >&2; exit 1; }
coder=$(pgrep -P "$watch_pid" || true)
sent=$(date +%s.%N)
stop_watch "$watch_pid" "$work/w4.log"
stop_s=$(awk -v a="$sent" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
coder_left=0
[ -n "$coder" ] && kill -0 "$coder" 2>/dev/null && coder_left=1

missed=0
line() { printf '%-52s %12s %12s  %s\n' "$@"; }
limit() {  # limit FIGURE VALUE UNIT LIMIT
    local verdict
    verdict=$(awk -v v="$2" -v l="$4" 'BEGIN { print (v <= l) ? "pass" : "FAIL" }')
    [ "$verdict" != FAIL ] || missed=1
    line "$1" "$2 $3" "<= $4 $3" "$verdict"
}
echo
line "figure" "zwirb" "target" "result"
limit "W1. dropped set decoded, median of 20 (settle 2 s)" "$latency" s 2.5
line "W1. the slowest of the 20" "$slowest s" "-" "-"
limit "W2. CPU time idle over $idle_s s" "$idle_ms" ms 10
limit "W2. wakes idle over $idle_s s" "$idle_wakes" "" 2
rss_limit=$(awk -v f="$rss_first" 'BEGIN { printf "%d", f * 1.02 }')
limit "W3. RSS after $batches batches (after one: $rss_first KiB)" "$rss_last" KiB "$rss_limit"
line "W3. peak RSS over the $batches batches" "$rss_peak KiB" "-" "-"
limit "W4. SIGTERM to the end, the coder hanging" "$stop_s" s 1.0
limit "W4. coder still running afterwards" "$coder_left" "" 0
if [ $missed -ne 0 ]; then
    echo "bench: a target was missed"
    exit 1
fi
echo "bench: all targets met"
