#!/bin/sh
# Runs a Windows program under Wine for the build and for ctest: WINEPREFIX (made on first use,
# once even when several runs start together), no Wine debug output, no install dialogs.
# Wine's helper processes outlive the program and would hold our standard output and error
# open, so the program writes into files that are copied out once it has ended.
set -u
: "${WINEPREFIX:=${HOME:-/tmp}/.wine-zwirb}"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
mkdir -p "$(dirname "$WINEPREFIX")"
flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null'
dir=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
wine "$@" >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out"
cat "$dir/err" >&2
rm -rf "$dir"
exit $status
