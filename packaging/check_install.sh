#!/usr/bin/env bash
# Checks what a build installs and packs. `cmake --install` into a fresh prefix gives the files of
# installed_files.txt: bin/zwirb, the English page share/man/man1/zwirb.1.gz, the German one
# share/man/de/man1/zwirb.1.gz (each found by man for its language), copyright and changelog.gz in
# share/doc/zwirbelhut, the user unit lib/systemd/user/zwirb@.service (which systemd-analyze,
# where installed, takes), and no test decoder; both pages render without a warning and stay
# parallel (the same sections and paragraphs), and each quotes the program's texts as its catalog
# has them; the Debian package holds the same files and passes check_deb.sh (its architecture,
# dependencies, stripped program, maintainer, changelog's version, lintian).
# Usage: check_install.sh BUILD_DIR
# Exit 0 when all holds, 1 on a fault, 77 (skipped) when man is not on this machine.
set -euo pipefail
build=$(cd "${1:?usage: check_install.sh BUILD_DIR}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAULT: $*"; fail=1; }
skipped=

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"
en_page=share/man/man1/zwirb.1.gz
de_page=share/man/de/man1/zwirb.1.gz
mapfile -t installed < <(grep -v '^#' "$(dirname "$0")/installed_files.txt")
unit=lib/systemd/user/zwirb@.service
[ -x "$prefix/bin/zwirb" ] || bad "bin/zwirb is not installed as a program"
for file in "${installed[@]}"; do
  [ -f "$prefix/$file" ] || bad "$file is not installed"
done
copyright=$prefix/share/doc/zwirbelhut/copyright
if [ -f "$copyright" ]; then
  grep -qx 'License: Expat' "$copyright" || bad "the copyright file names no Expat (MIT) licence"
  grep -q 'Permission is hereby granted' "$copyright" || bad "the copyright file lacks the licence's text"
fi
strays=$(find "$prefix" \( -name '7plus' -o -name '*standin*' -o -name '*_tests' \) -print)
[ -z "$strays" ] || bad "test files installed: $strays"

# The user unit is one that systemd takes, for an instance named as the manual says.
if command -v systemd-analyze >/dev/null && [ -f "$prefix/$unit" ]; then
  mkdir -p "$tmp/units" "$tmp/run"
  chmod 700 "$tmp/run"
  cp "$prefix/$unit" "$tmp/units/zwirb@home-op-mail.service"
  XDG_RUNTIME_DIR=$tmp/run MANPATH=$prefix/share/man systemd-analyze --user verify \
    "$tmp/units/zwirb@home-op-mail.service" >"$tmp/unit.log" 2>&1 ||
    bad "systemd-analyze finds fault with the user unit: $(cat "$tmp/unit.log")"
fi

# gzip -9n: no file name (flag bit 3) and no time stamp in the header, best compression (XFL 2).
for file in "$en_page" "$de_page" share/doc/zwirbelhut/changelog.gz; do
  [ -f "$prefix/$file" ] || continue
  read -r -a header < <(od -An -tu1 -N10 "$prefix/$file")
  [ "${header[0]}-${header[1]}" = 31-139 ] || { bad "$file is not gzip data"; continue; }
  (( (header[3] & 8) == 0 )) || bad "$file keeps a file name inside (not gzip -n)"
  [ "${header[4]}${header[5]}${header[6]}${header[7]}" = 0000 ] ||
    bad "$file keeps a time stamp inside (not gzip -n)"
  [ "${header[8]}" = 2 ] || bad "$file is not compressed with gzip -9"
done

# The installed program finds its catalog from where it lies (under a locale made here).
mkdir -p "$tmp/locales"
if localedef -i en_US -f UTF-8 "$tmp/locales/en_US.UTF-8" >/dev/null 2>&1; then
  mkdir -p "$tmp/empty"
  said=$(cd "$tmp/empty" && env -i PATH=/nonexistent LOCPATH="$tmp/locales" LANG=en_US.UTF-8 "$prefix/bin/zwirb" 2>&1 || true)
  grep -q "7PLUS decoder 7plus not found!" <<<"$said" || bad "the installed zwirb does not speak English: $said"
else
  echo "note: localedef could not make en_US.UTF-8; the installed catalog was not tried"
fi

# The pages' structure: each section heading as the bare request, and every paragraph macro.
structure() { grep -E '^\.(SH|SS|TP|IP|PP|P|LP|br)( |$)' | sed -E 's/^\.(SH|SS) .*/.\1/'; }
# The program's own texts the page quotes, one a line, with the page's line breaks as blanks.
quoted() { tr '\n' ' ' | grep -oP "\Q$1\E.*?\Q$2\E" | sed -E "s/^.{${#1}}//; s/.{${#2}}\$//; s/ +/ /g"; }

if [ -f "$prefix/$en_page" ] && [ -f "$prefix/$de_page" ]; then
  diff <(zcat "$prefix/$de_page" | structure) <(zcat "$prefix/$en_page" | structure) \
    >"$tmp/structure.diff" ||
    bad "the pages' sections and paragraphs differ (< German, > English):
$(cat "$tmp/structure.diff")"
  # Each page quotes the program's texts in its language: the German page the messages of the
  # code (po/zwirbelhut.pot), the English page their English (po/en.po). A "%s" of a message
  # stands for any part (NAME, LOGBOOK.Pxx), a "..." of a page for any part of a message.
  src=$(cd "$(dirname "$0")/.." && pwd)
  forms() {  # the messages (msgid) or their translations (msgstr) of a catalog, one a line
    if [ "$2" = msgid ]; then
      msgexec -i "$1" sh -c '[ -n "$MSGEXEC_MSGID" ] && printf "%s\n" "$MSGEXEC_MSGID"; true'
    else
      msgexec -i "$1" sh -c '[ -n "$MSGEXEC_MSGID" ] && cat && echo; true'
    fi
    printf '%s\n' '^C' 'Runtime error NNN at %s.'  # written alike in every language
  }
  regex() { sed -e 's/[][\.^$*+?(){}|/]/\\&/g'; }
  check_quotes() {
    local page=$1 open=$2 close=$3 catalog=$4 field=$5 language=$6 text form found
    forms "$catalog" "$field" >"$tmp/forms"
    while IFS= read -r text; do
      found=
      while IFS= read -r form; do
        # the form with its parts as wildcards matches the text, or the text with its "..."
        # as wildcards matches the form
        if printf '%s\n' "$text" | grep -qxE "$(printf '%s' "$form" | regex | sed 's/%s/.+/g')" ||
           printf '%s\n' "$form" | grep -qxE "$(printf '%s' "$text" | regex | sed 's/\\\.\\\.\\\./.*/g')"; then
          found=yes
          break
        fi
      done <"$tmp/forms"
      [ -n "$found" ] || bad "the $language page quotes a text that is no message of its catalog: $text"
    done < <(zcat "$prefix/$page" | quoted "$open" "$close" | sed -e 's/\\~/ /g' -e 's/\\-/-/g')
  }
  check_quotes "$de_page" '\(Bq' '\(lq' "$src/po/zwirbelhut.pot" msgid German
  check_quotes "$en_page" '\(lq' '\(rq' "$src/po/en.po" msgstr English
fi

if ! command -v man >/dev/null; then
  echo "SKIP: man is not installed (Debian packages man-db and groff-base)"
  skipped=yes
else
  # man finds each page for its language; the English one wherever no language is asked for.
  where() { env -u LANGUAGE -u LANG LC_ALL=C MANPATH="$prefix/share/man" man "$@" -w zwirb 2>&1 || true; }
  [ "$(where -L de)" = "$prefix/$de_page" ] || bad "man -L de -w zwirb finds: $(where -L de)"
  [ "$(where)" = "$prefix/$en_page" ] || bad "man -w zwirb finds: $(where)"

  check_page() {
    local page=$1 name=$2
    shift 2
    [ -f "$prefix/$page" ] || return 0
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/$page" \
      >"$tmp/$name.txt" 2>"$tmp/$name.warnings" || bad "man failed on the $name page"
    [ -s "$tmp/$name.warnings" ] && bad "man warns on the $name page: $(cat "$tmp/$name.warnings")"
    local heading
    for heading in "$@"; do
      grep -q "^$heading\$" "$tmp/$name.txt" || bad "the $name page has no section $heading"
    done
  }
  check_page "$en_page" English NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"
  check_page "$de_page" German NAME AUFRUF BESCHREIBUNG OPTIONEN BEENDIGUNGSSTATUS
fi

if command -v dpkg-deb >/dev/null; then
  bash "$(dirname "$0")/check_deb.sh" "$build" "$(dpkg --print-architecture)" || bad "the Debian package fails its check"
else
  echo "note: dpkg-deb is not installed; the Debian package was not built"
fi

[ "$fail" = 0 ] || exit 1
[ -z "$skipped" ] || exit 77
echo "install tree, manual pages and package: ok"
