#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and for ctest: WINEPREFIX (made on first use,
# once even when several runs start together), no Wine debug output, no install dialogs.
# Wine's helper processes outlive the program and would hold our standard output and error
# open, so the program writes into files that are copied out once it has ended.
# Usage: wine-run.sh [--console] PROGRAM [ARG...]
#        wine-run.sh --server-start | --server-stop
#   --console       on a pseudo-terminal of its own, where Wine gives the program a console (keys,
#                   attributes, control events); its standard handles are still the files
#   --server-start  makes the prefix and keeps Wine's server running for it until --server-stop,
#                   so no program of a test run meets a server that is just ending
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
makePrefix() {
    # -o: the programs wineboot leaves running (for a persistent server) must not hold the lock.
    flock -o "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1 </dev/null'
}
case "${1:-}" in
    --server-start)
        mkdir -p "$WINEPREFIX"
        # Status 2: a server runs for this prefix already (one left persistent by an earlier
        # run, or one about to end, whose clients' errors the retries below absorb).
        wineserver -p >/dev/null 2>&1 </dev/null
        makePrefix
        exit 0 ;;
    --server-stop)
        wineserver -k >/dev/null 2>&1 </dev/null
        exit 0 ;;
esac
makePrefix
dir=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
# Now and then Wine fails to start the program: with many programs starting at once it ends
# without a word, or its client loses the server ("wine client error"). Every program run here
# writes something first, so a run that failed without any output of its own, or with Wine's
# client error, is started again; a program's own failure never is.
for try in 1 2 3; do
    wine "$@" >"$dir/out" 2>"$dir/err"
    status=$?
    [ $try -lt 3 ] || break
    if [ $status -ne 0 ] && { grep -q '^wine client error' "$dir/err" ||
                              { [ ! -s "$dir/out" ] && [ ! -s "$dir/err" ]; }; }; then
        sleep 1
        continue
    fi
    break
done
cat "$dir/out"
cat "$dir/err" >&2
rm -rf "$dir"
exit $status
