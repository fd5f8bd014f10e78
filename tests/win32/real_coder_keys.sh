#!/usr/bin/env bash
# A whole run of zwirb.exe /k on a console with the real 7PLUS.EXE named by ZWIRB_TEST_7PLUS_EXE:
# the break key (Ctrl-C, typed through tmux) while the coder decodes a large set ends the coder,
# zwirb asks whether to stop, N goes on: the set is listed as not decodable and nothing is
# deleted. Skips (status 77) without the variable.
# Usage: real_coder_keys.sh ZWIRB_EXE WINEPREFIX
set -u
zwirb=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${ZWIRB_TEST_7PLUS_EXE:-}" ]; then
    echo "SKIP: ZWIRB_TEST_7PLUS_EXE is unset; set it to a 7PLUS.EXE to run this"
    exit 77
fi
[ -f "$ZWIRB_TEST_7PLUS_EXE" ] || { echo "ZWIRB_TEST_7PLUS_EXE=$ZWIRB_TEST_7PLUS_EXE names no file"; exit 1; }
"$(dirname "$0")/../../cmake/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1  # the prefix, made once

root=$(mktemp -d "${TMPDIR:-/tmp}/zwirb-tier-keys.XXXXXX")
socket="zwirb-tier-keys-$$"
session=run
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$root"' EXIT
mkdir "$root/bin" "$root/sender" "$root/work"
cp "$ZWIRB_TEST_7PLUS_EXE" "$root/bin/7PLUS.EXE"

# 7 MB of random bytes, as many parts as the coder makes of them (some 220).
head -c 7000000 /dev/urandom >"$root/sender/big.bin"
(cd "$root/sender" && wine "$root/bin/7PLUS.EXE" big.bin -sp 200 >/dev/null 2>&1 </dev/null)
mv "$root/sender"/big.p* "$root/work/" 2>/dev/null
parts=$(cd "$root/work" && ls | sort)
count=$(wc -l <<<"$parts")
[ "$count" -gt 100 ] || { echo "the coder made $count parts of big.bin"; exit 1; }

screen() { tmux -L "$socket" capture-pane -p -t "$session" -S -200 2>/dev/null; }
# Waits until the screen holds the text (a fixed string); false after 60 s.
wait_for() {
    for _ in $(seq 1200); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    return 1
}

cat >"$root/run.sh" <<RUN
cd "$root/work" && LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= WINEPATH='$(winepath -w "$root/bin" 2>/dev/null)' wine "$zwirb" /k
echo "status=\$?" >"$root/status"
RUN
tmux -L "$socket" new-session -d -s "$session" -x 100 -y 50 "bash $root/run.sh; sleep 600"
ok=1
fail() { echo "FAULT: $*"; ok=0; }
if wait_for "Decoding..."; then
    tmux -L "$socket" send-keys -t "$session" C-c
    if wait_for "Zwirbelhut abbrechen [J/N] ?"; then
        sleep 0.3
        tmux -L "$socket" send-keys -t "$session" n
    else
        fail "no abort question after the break key"
    fi
else
    fail "the coder never began to decode"
fi
for _ in $(seq 600); do [ -f "$root/status" ] && break; sleep 0.1; done
[ "$(cat "$root/status" 2>/dev/null)" = "status=0" ] || fail "expected status=0, got $(cat "$root/status" 2>/dev/null || echo none)"
text=$(screen | tr -d '\r')
# The report's lists without its rule line (which tmux shows as the terminal's locale can); the
# findings after them name the set's parts.
report=$(sed -n '/^Zwirbelhut-Statistik:/,$p' <<<"$text" | grep -v '^$' | sed 2d | head -4)
expected=$(printf 'Zwirbelhut-Statistik:\nErfolgreich decodiert:\nNicht decodierbare Files:\n  BIG.Pxx')
[ "$report" = "$expected" ] || fail "the report is not the set as not decodable"
# Every part stays (the coder may leave what it was writing: the file, its metafile).
gone=$(comm -23 <(echo "$parts") <(cd "$root/work" && ls | sort))
[ -z "$gone" ] || fail "parts were deleted: $(echo $gone)"
if [ $ok -eq 1 ]; then
    echo "ok: the break key while the coder decodes, then N"
    exit 0
fi
echo "--- screen:"
screen | cat -v
exit 1
