#!/usr/bin/env bash
# A whole run of Zwirbelhut for newcomers: builds zwirb and the test decoder, lays out a fresh
# mailbox directory in a temporary folder (a damaged set with its correction file, a single-part
# file, and a set whose decoding fails), runs zwirb there with the test decoder first on PATH,
# shows what is left, and cleans up. Usage: demo/run_demo.sh [BUILD_DIR]   (default: build-demo)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-demo}
samples=$top/../shared/samples/7plus

"$top/scripts/ensure_packages.sh" cmake g++ make gettext libgtest-dev
echo "== Building zwirb and the test decoder in $build"
cmake -S "$top" -B "$build" -DZWIRB_TESTS=ON >/dev/null
build=$(cd "$build" && pwd)
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target zwirb zwirb_standin >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/mailbox"
box=$dir/mailbox

if [ -d "$samples/damaged" ] && [ -d "$samples/intact" ]; then
  echo "== Sample directory (files written by the Unix 7PLUS): $box"
  cp "$samples"/damaged/logbook.{cor,err,p01,p02,p03} "$samples/intact/qsl.7pl" "$box/"
  chmod u+w "$box"/*
  decoded_logbook="logbook.p01 copy logbook.dat $samples/intact/logbook.dat"
  decoded_qsl="qsl.7pl copy qsl.txt $samples/intact/qsl.txt"
else
  echo "== Sample directory (small stand-in files): $box"
  printf ' go_7+. 001 of 002 LOGBOOK.DAT  0006000 0840 021 (7PLUS v2.2)\n(code lines)\n' >"$box/logbook.p01"
  printf ' go_7+. 002 of 002 LOGBOOK.DAT  0006000 0840 021 (7PLUS v2.2)\n(damaged code lines)\n' >"$box/logbook.p02"
  printf ' go_text. LOGBOOK.COR\n7PLUS correction: LOGBOOK.DAT 6000 021 [0]\n P02:\n stop_text.\n' >"$box/logbook.cor"
  printf ' go_7+. 001 of 001 QSL.TXT      0000560 0280 00A (7PLUS v2.2)\n(code lines)\n' >"$box/qsl.7pl"
  # The test decoder decodes these by itself: it writes each original as long as its header says.
  decoded_logbook=''
  decoded_qsl=''
fi
# A set of which only the first of two parts has arrived: the decoder gives up (exit code 11).
printf ' go_7+. 001 of 002 RUNDSPR.TXT  0001200 0300 002 (7PLUS v2.2)\n(code lines)\n' >"$box/rundspr.p01"

# What the test decoder does for each file it is given, in place of the real 7PLUS.
cat >"$dir/script.txt" <<EOF
logbook.cor exit 0
$decoded_logbook
$decoded_qsl
rundspr.p01 write rundspr.err  go_text. RUNDSPR.ERR\n7PLUS error report: RUNDSPR.TXT 002 1200\n
rundspr.p01 exit 11
EOF

echo "== Files before the run:"
(cd "$box" && ls -l)
echo "== zwirb (the test decoder's lines start with '7plus stand-in:')"
status=0
(cd "$box" && PATH="$build/standin-bin:$PATH" ZWIRB_STANDIN_SCRIPT="$dir/script.txt" \
  ZWIRB_STANDIN_LOG="$dir/calls.log" "$build/zwirb" </dev/null) || status=$?
echo "== zwirb ended with exit status $status"
echo "== Calls of the decoder (directory, then arguments):"
cat "$dir/calls.log" 2>/dev/null || true
echo "== Files after the run:"
(cd "$box" && ls -l)
echo "== Removing $dir"
