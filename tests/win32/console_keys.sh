#!/usr/bin/env bash
# Whole runs of zwirb.exe on a console, keys typed through tmux as a user types them: Wine gives
# a program on a terminal its console, and ReadConsoleInputW gets the keys. Each case checks the
# screen (highlighted questions included) and the exit status.
# Usage: console_keys.sh ZWIRB_EXE STANDIN_EXE WINEPREFIX
set -u
zwirb=$1
standin=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$(dirname "$0")/../../cmake/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1  # the prefix, made once

root=$(mktemp -d "${TMPDIR:-/tmp}/zwirb-keys.XXXXXX")
socket="zwirb-keys-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$root"' EXIT
failures=0

# Waits until the screen holds the text (a fixed string); false after 30 s.
wait_for() {
    for _ in $(seq 300); do
        tmux -L "$socket" capture-pane -p -e -t "$session" 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# run_case NAME ARGS EXPECTED_STATUS then steps: WAIT_TEXT KEYS ... and finally the texts the
# screen must hold at the end (after "--"); "Nx TEXT" wants TEXT on exactly N lines.
run_case() {
    local name=$1 args=$2 status=$3
    shift 3
    local work="$root/$name"
    mkdir -p "$work"
    cp "$standin" "$work/7PLUS.EXE"
    printf ' go_7+. 001 of 001 FOO.BIN      0006000 (7PLUS v2.25)\r\ncode line\r\n' >"$work/foo.p01"
    cat >"$root/$name.sh" <<RUN
cd "$work" && env -u LC_ALL LC_MESSAGES=C wine "$zwirb" $args
echo "status=\$?" >"$root/$name.status"
RUN
    session=$name
    tmux -L "$socket" new-session -d -s "$session" -x 100 -y 40 "bash $root/$name.sh; sleep 600"
    local ok=1
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        if [ $ok -eq 1 ] && ! wait_for "$1"; then
            echo "$name: the screen never showed: $1"
            ok=0
        fi
        # The key goes in once the program waits for it.
        sleep 0.3
        [ $ok -eq 1 ] && tmux -L "$socket" send-keys -t "$session" "$2"
        shift 2
    done
    [ "${1:-}" = "--" ] && shift
    for _ in $(seq 300); do [ -f "$root/$name.status" ] && break; sleep 0.1; done
    local screen
    screen=$(tmux -L "$socket" capture-pane -p -e -t "$session")
    tmux -L "$socket" kill-session -t "$session" 2>/dev/null
    for text in "$@"; do
        # "Nx TEXT": the screen shows TEXT on exactly N lines.
        local want=""
        if [[ $text =~ ^([0-9]+)x\ (.*)$ ]]; then
            want=${BASH_REMATCH[1]}
            text=${BASH_REMATCH[2]}
        fi
        local lines
        lines=$(grep -cF -- "$text" <<<"$screen")
        if [ -z "$want" ] && [ "$lines" -eq 0 ]; then
            echo "$name: the screen does not show: $text"
            ok=0
        elif [ -n "$want" ] && [ "$lines" -ne "$want" ]; then
            echo "$name: the screen shows $lines times, not $want: $text"
            ok=0
        fi
    done
    if [ "$(cat "$root/$name.status" 2>/dev/null)" != "status=$status" ]; then
        echo "$name: expected status=$status, got $(cat "$root/$name.status" 2>/dev/null || echo none)"
        ok=0
    fi
    if [ $ok -eq 1 ]; then
        echo "ok: $name"
    else
        echo "--- screen of $name:"
        echo "$screen" | cat -v
        failures=$((failures + 1))
    fi
}

high=$'\e[97m'
question="FOO.Pxx decodieren [J/N/Esc] ?"

# F1 (0 and its scan code) and x answer nothing, so the question comes four times; then J.
run_case special_keys_repeat_the_question /m 0 \
    "$question" F1 "$question" x "$question" j -- \
    "4x $question" "$high$question" "7plus stand-in: foo.p01" "  FOO.Pxx"
# ä is two readings (its UTF-8 bytes), neither an answer.
run_case a_letter_beyond_ascii /m 0 \
    "$question" ä "$question" n -- \
    "3x $question" "Ok, FOO.Pxx wird nicht bearbeitet." "Keine 7Plus-Files gefunden !"
# Esc asks whether to stop; N goes on without this file.
run_case esc_then_n /m 0 \
    "$question" Escape "Zwirbelhut abbrechen [J/N] ?" n -- \
    "Keine 7Plus-Files gefunden !"
# The break key at a question ends the run at once.
run_case break_key_at_the_question /m 255 \
    "$question" C-c -- \
    "1x $question" "^C"

[ $failures -eq 0 ] && echo "all console runs passed"
exit $((failures > 0))
