#!/usr/bin/env bash
# Extracts the program's messages into a template: every text handed to tr(), with the comments
# that begin with TRANSLATORS: above it. Usage: po/extract.sh OUTPUT.pot
# Run it after changing a message (po/extract.sh po/zwirbelhut.pot), then bring po/en.po up to
# date (msgmerge --update --no-fuzzy-matching po/en.po po/zwirbelhut.pot) and translate what is new.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: extract.sh OUTPUT.pot}
cd "$top"
# The template names the version that the build makes.
version=$(sed -n -E 's/^project\(zwirbelhut VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.log"' EXIT
# The messages are German, so not ASCII: xgettext's warning about that says nothing here.
git ls-files -co --exclude-standard -- 'base/*.cpp' 'select/*.cpp' 'decoder/*.cpp' 'phases/*.cpp' 'run/*.cpp' | sort |
    LC_ALL=C.UTF-8 xargs xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr \
        --add-comments=TRANSLATORS: --package-name=zwirbelhut --package-version="$version" \
        --msgid-bugs-address=packagers@zwirbelhut.invalid \
        --copyright-holder="The Zwirbelhut developers" --sort-by-file -o "$tmp" 2>"$tmp.log" ||
    { cat "$tmp.log" >&2; exit 1; }
grep -vE 'non-ASCII|different from yours|pure ASCII msgid|^ {20,}' "$tmp.log" >&2 || true
# A template of this program holds UTF-8, and no date that would change it at every extraction.
sed -e 's/charset=CHARSET/charset=UTF-8/' -e '/^"POT-Creation-Date:/d' \
    -e 's/^# SOME DESCRIPTIVE TITLE./# Messages of Zwirbelhut./' \
    -e 's/^# Copyright (C) YEAR/# Copyright (C) 2026/' \
    -e 's/^# This file is distributed under the same license as the zwirbelhut package./# This file is distributed under the MIT licence, as Zwirbelhut is./' "$tmp" >"$out"
