#!/usr/bin/env bash
# Checks the Windows zip: `cpack -G ZIP` in the Windows build gives one folder holding zwirb.exe,
# the manual as text, German (ZWIRB.TXT) and English (ZWIRB-EN.TXT), and the install steps,
# German (INSTALL.TXT) and English (INSTALL-EN.TXT), each UTF-8 with a byte-order mark and CR LF
# line ends, speaking of Windows alone, and the MIT licence with CR LF line ends; and nothing else.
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
    got=$(cd "$tmp/out" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
    want="./$top/INSTALL-EN.TXT ./$top/INSTALL.TXT ./$top/LICENSE.TXT ./$top/ZWIRB-EN.TXT ./$top/ZWIRB.TXT ./$top/zwirb.exe "
    [ "$got" = "$want" ] || bad "the zip holds: $got"
    # A text's words as one line: its lines joined and its runs of blanks made one, so a phrase
    # is found wherever the text breaks or pads its lines.
    words() { tail -c +4 "$1" | tr -d '\r' | tr '\n' ' ' | tr -s ' '; }
    # The one sentence of Linux that the manuals hold on Windows too: where the coder's source builds.
    source_builds='Sein öffentlicher Quelltext lässt sich unter Linux mit seinem eigenen Makefile bauen\.|Its public source builds on Linux with its own makefile\.'
    # Nothing of Linux: its name, its signals, shells and error numbers, its file names, its
    # locks, kinds of file and identities, and the coder's page.
    others='linux|unix|dpkg|locale -a|SIGTERM|SIGHUP|SIGQUIT|nohup|errno|NO_COLOR|/var/|/dev/|rm\(1\)|chattr|Ausführungsrecht|execute permission|\./-|flock|FIFO|NFS|inode|device number|Gerätenummer|7plus ?\(1\)'
    check_text() {
        local text=$1 language=$2
        shift 2
        [ -f "$text" ] || return 0
        local name
        name=$(basename "$text")
        [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || bad "$name has no byte-order mark"
        grep -q "$language" "$text" || bad "$name is not UTF-8 text of its language"
        [ "$(grep -c $'[^\r]$' "$text" || true)" = 0 ] || bad "$name has lines without CR LF"
        grep -q $'\b' "$text" && bad "$name holds overstrikes"
        local foreign
        foreign=$(words "$text" | sed -E "s/$source_builds//g" | grep -o -i -E ".{0,30}($others).{0,30}" || true)
        [ -z "$foreign" ] || bad "$name speaks of other systems than Windows: $foreign"
        grep -q '7PLUS.EXE' "$text" || bad "$name does not name 7PLUS.EXE"
        local phrase
        for phrase in "$@"; do
            words "$text" | grep -q -F "$phrase" || bad "$name does not say: $phrase"
        done
    }
    # The manuals: their sections, and where the coder comes from.
    check_manual() {
        local manual=$1 language=$2 phrases=$3
        shift 3
        [ -f "$manual" ] || return 0
        local heading
        for heading in "$@"; do
            grep -q "^$heading"$'\r'"\$" "$manual" || bad "$(basename "$manual") has no section $heading"
        done
        local -a said
        IFS='|' read -r -a said <<<"$phrases"
        check_text "$manual" "$language" "${said[@]}"
    }
    check_manual "$tmp/out/$top/ZWIRB.TXT" "für" \
        "ist nicht Teil dieses Programms|Sein öffentlicher Quelltext lässt sich unter Linux mit seinem eigenen Makefile bauen.|mit der eigenen Verteilung des Coders" \
        NAME AUFRUF BESCHREIBUNG OPTIONEN BEENDIGUNGSSTATUS WINDOWS-BESONDERHEITEN
    check_manual "$tmp/out/$top/ZWIRB-EN.TXT" "the" \
        "is not part of this program|Its public source builds on Linux with its own makefile.|comes with the coder's own distribution" \
        NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" "WINDOWS SPECIFICS"
    # The install steps: the zip's own folder, PATH set without setx's cut, where 7PLUS.EXE goes
    # in the order the program looks, and the check.
    check_text "$tmp/out/$top/INSTALL.TXT" "für" "$top" "setx PATH C:\Zwirbelhut" "1024 Zeichen" \
        "im aktuellen Ordner" "in den Ordnern von PATH, von links nach rechts" "zwirb -h"
    check_text "$tmp/out/$top/INSTALL-EN.TXT" "the" "$top" "setx PATH C:\Zwirbelhut" "1024 characters" \
        "in the current folder" "in the folders of PATH, from left to right" "zwirb -h"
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
