#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and for ctest: WINEPREFIX (made on first use,
# once even when several runs start together), no Wine debug output, no install dialogs.
# Wine's helper processes outlive the program and would hold our standard output and error
# open, so the program writes into files that are copied out once it has ended.
# Usage: wine-run.sh [--console] PROGRAM [ARG...]
#   --console  on a pseudo-terminal of its own, where Wine gives the program a console (keys,
#              attributes, control events); its standard handles are still the files
set -u
if [ "${1:-}" = "--console" ]; then
    shift
    dir=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
    command="$(printf '%q ' "$0" "$@") >$dir/out 2>$dir/err"
    # The terminal's input stays open and silent: at the end of its input the terminal would
    # type a character of its own into the console.
    mkfifo "$dir/in"
    exec 3<>"$dir/in"
    SHELL=/bin/bash script -qfec "$command" /dev/null <&3 >/dev/null
    status=$?
    exec 3>&-
    cat "$dir/out"
    cat "$dir/err" >&2
    rm -rf "$dir"
    exit $status
fi
: "${WINEPREFIX:=${HOME:-/tmp}/.wine-zwirb}"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
mkdir -p "$(dirname "$WINEPREFIX")"
flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null'
dir=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
# Now and then, with many programs starting at once, Wine ends at once without starting the
# program and without a word. Every program run here writes something first, so a run that
# failed without any output is started again.
for try in 1 2 3; do
    wine "$@" >"$dir/out" 2>"$dir/err"
    status=$?
    [ $status -eq 0 ] || [ -s "$dir/out" ] || [ -s "$dir/err" ] || [ $try -eq 3 ] || { sleep 1; continue; }
    break
done
cat "$dir/out"
cat "$dir/err" >&2
rm -rf "$dir"
exit $status
