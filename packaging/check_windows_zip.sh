#!/usr/bin/env bash
# Checks the Windows zip: `cpack -G ZIP` in the Windows build gives one folder holding zwirb.exe,
# the manual as text, German (ZWIRB.TXT) and English (ZWIRB-EN.TXT), each UTF-8 with a
# byte-order mark and CR LF line ends, with the Windows sections and nothing of Linux, and the
# MIT licence with CR LF line ends; and nothing else.
# Usage: check_windows_zip.sh BUILD_DIR. Exit 0 when all holds, 1 on a fault.
set -euo pipefail
build=${1:?usage: check_windows_zip.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAULT: $*"; fail=1; }

(cd "$tmp" && cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log"; bad "cpack -G ZIP failed"; }
zip=$(find "$tmp/pkg" -maxdepth 1 -name 'zwirbelhut-*-win64.zip' | head -n 1)
if [ -z "$zip" ]; then
    bad "no zwirbelhut-VERSION-win64.zip"
else
    mkdir "$tmp/out"
    (cd "$tmp/out" && cmake -E tar xf "$zip")
    top=$(basename "$zip" .zip)
    got=$(cd "$tmp/out" && find . -type f | sort | tr '\n' ' ')
    [ "$got" = "./$top/LICENSE.TXT ./$top/ZWIRB-EN.TXT ./$top/ZWIRB.TXT ./$top/zwirb.exe " ] || bad "the zip holds: $got"
    check_text() {
        local manual=$1 words=$2
        shift 2
        [ -f "$manual" ] || return 0
        local name
        name=$(basename "$manual")
        [ "$(head -c 3 "$manual" | od -An -tx1 | tr -d ' ')" = efbbbf ] || bad "$name has no byte-order mark"
        local heading
        for heading in "$@"; do
            grep -q "^$heading"$'\r'"\$" "$manual" || bad "$name has no section $heading"
        done
        grep -q "$words" "$manual" || bad "$name is not UTF-8 text of its language"
        [ "$(grep -c $'[^\r]$' "$manual" || true)" = 0 ] || bad "$name has lines without CR LF"
        grep -q $'\b' "$manual" && bad "$name holds overstrikes"
        # Nothing of Linux: its section, its signals, shells and error numbers, its file names.
        local linux
        linux=$(grep -n -i -E 'linux|unix|dpkg|locale -a|SIGTERM|SIGHUP|SIGQUIT|nohup|errno|NO_COLOR|/var/|/dev/|rm\(1\)|chattr|Ausführungsrecht|execute permission|\./-' "$manual" || true)
        [ -z "$linux" ] || bad "$name speaks of Linux: $linux"
        grep -q '7PLUS.EXE' "$manual" || bad "$name does not name 7PLUS.EXE"
    }
    check_text "$tmp/out/$top/ZWIRB.TXT" "für" NAME AUFRUF BESCHREIBUNG OPTIONEN BEENDIGUNGSSTATUS WINDOWS-BESONDERHEITEN
    check_text "$tmp/out/$top/ZWIRB-EN.TXT" "the" NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "WINDOWS SPECIFICS"
    licence=$tmp/out/$top/LICENSE.TXT
    if [ -f "$licence" ]; then
        grep -q "^MIT License"$'\r'"\$" "$licence" || bad "LICENSE.TXT is not the MIT licence"
        grep -q "The Zwirbelhut developers" "$licence" || bad "LICENSE.TXT names no copyright holder"
        [ "$(grep -c $'[^\r]$' "$licence" || true)" = 0 ] || bad "LICENSE.TXT has lines without CR LF"
        cmp -s <(tr -d '\r' <"$licence") "$(dirname "$0")/../LICENSE" || bad "LICENSE.TXT is not the project's LICENSE"
    fi
    cmp -s "$tmp/out/$top/zwirb.exe" "$build/zwirb.exe" || bad "zwirb.exe in the zip is not the built one"
fi
exit $fail
