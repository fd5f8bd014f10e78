#!/usr/bin/env bash
# Checks the Windows zip: `cpack -G ZIP` in the Windows build gives one folder holding zwirb.exe,
# the German manual as text and the MIT licence, both with CR LF line ends, and nothing else.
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
    [ "$got" = "./$top/LICENSE.TXT ./$top/ZWIRB.TXT ./$top/zwirb.exe " ] || bad "the zip holds: $got"
    manual=$tmp/out/$top/ZWIRB.TXT
    if [ -f "$manual" ]; then
        for heading in NAME AUFRUF BESCHREIBUNG OPTIONEN BEENDIGUNGSSTATUS; do
            grep -q "^$heading"$'\r'"\$" "$manual" || bad "the manual has no section $heading"
        done
        grep -q "für" "$manual" || bad "the manual is not UTF-8 German text"
        [ "$(grep -c $'[^\r]$' "$manual" || true)" = 0 ] || bad "the manual has lines without CR LF"
        grep -q $'\b' "$manual" && bad "the manual holds overstrikes"
    fi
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
