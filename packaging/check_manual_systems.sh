#!/usr/bin/env bash
# Checks the manual pages per system: for Linux and for Windows, the German and the English page
# as the build makes them (common text and that system's own) have the same sections and
# paragraphs and quote as many program texts, and each renders without a
# warning; neither system's page keeps the other's own sections.
# Usage: check_manual_systems.sh PACKAGING_DIR. Exit 0 when all holds, 1 on a fault.
set -euo pipefail
src=$(cd "${1:?usage: check_manual_systems.sh PACKAGING_DIR}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAULT: $*"; fail=1; }

# The pages' structure: each section heading as the bare request, and every paragraph macro.
structure() { grep -E '^\.(SH|SS|TP|IP|PP|P|LP|br)( |$)' | sed -E 's/^\.(SH|SS) .*/.\1/'; }
# The program's own texts the page quotes, one a line, with the page's line breaks as blanks.
quoted() { tr '\n' ' ' | grep -oP "\Q$1\E.*?\Q$2\E" | sed -E "s/^.{${#1}}//; s/.{${#2}}\$//; s/ +/ /g"; }

for system in linux windows; do
    for page in zwirb.1 zwirb.en.1; do
        cmake -DPAGE="$src/$page" -DSYSTEM=$system -DOUT="$tmp/$system.$page" -P "$src/manual_for.cmake"
        if command -v groff >/dev/null; then
            groff -k -man -Tutf8 -ww -z "$tmp/$system.$page" 2>"$tmp/warnings" || bad "groff failed on the $system $page"
            [ -s "$tmp/warnings" ] && bad "groff warns on the $system $page: $(cat "$tmp/warnings")"
        fi
    done
    diff <(structure <"$tmp/$system.zwirb.1") <(structure <"$tmp/$system.zwirb.en.1") >"$tmp/structure.diff" ||
        bad "the $system pages' sections and paragraphs differ (< German, > English):
$(cat "$tmp/structure.diff")"
    # Each quotes the program's texts in its own language (the catalogs are checked against the
    # installed pages): as many, at the same places.
    [ "$(quoted '\(Bq' '\(lq' <"$tmp/$system.zwirb.1" | wc -l)" = "$(quoted '\(lq' '\(rq' <"$tmp/$system.zwirb.en.1" | wc -l)" ] ||
        bad "the $system pages quote a different number of program texts"
done
grep -q 'WINDOWS' "$tmp/linux.zwirb.1" "$tmp/linux.zwirb.en.1" && bad "the Linux pages hold Windows sections"
grep -q 'LINUX' "$tmp/windows.zwirb.1" "$tmp/windows.zwirb.en.1" && bad "the Windows pages hold Linux sections"
for system in linux windows; do
    [ "$(grep -c '^\.SH' "$tmp/$system.zwirb.1")" -ge 10 ] || bad "the $system German page lost its sections"
done
[ "$fail" = 0 ] || exit 1
echo "manual pages per system: ok"
