#!/usr/bin/env bash
# Checks the catalogs against the code: po/en.po is a valid catalog whose formats fit their
# German messages (msgfmt --check), every message handed to tr() in the code has a translated,
# not fuzzy, English entry, po/en.po holds no entry the code no longer uses, and
# po/zwirbelhut.pot holds the messages a fresh extraction gives.
# Usage: po/check_catalog.sh. Exit 0 when all holds, 1 otherwise, naming each message at fault.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

msgfmt --check -o /dev/null "$top/po/en.po" 2>"$tmp/msgfmt.log" ||
    { echo "FAULT: msgfmt --check po/en.po:"; cat "$tmp/msgfmt.log"; fail=1; }

"$top/po/extract.sh" "$tmp/fresh.pot"

# The messages of a catalog, one a line, a line end inside a message written as \n; the header
# (the empty message) left out.
messages() {
    msgexec -i "$1" sh -c '[ -n "$MSGEXEC_MSGID" ] && printf "%s" "$MSGEXEC_MSGID" | sed -e ":a" -e "N" -e "\$!ba" -e "s/\n/\\\\n/g" && echo; true' |
        LC_ALL=C sort -u
}
messages "$tmp/fresh.pot" >"$tmp/code"
messages "$top/po/zwirbelhut.pot" >"$tmp/template"
msgattrib --translated --no-fuzzy --no-obsolete "$top/po/en.po" -o "$tmp/done.po"
messages "$tmp/done.po" >"$tmp/english"
msgattrib --no-obsolete "$top/po/en.po" -o "$tmp/all.po"
messages "$tmp/all.po" >"$tmp/entries"

report() {
    local title=$1 file=$2
    [ -s "$file" ] || return 0
    fail=1
    echo "FAULT: $title"
    sed 's/^/    /' "$file"
}
LC_ALL=C comm -23 "$tmp/code" "$tmp/english" >"$tmp/missing"
report "messages of the code without an English entry in po/en.po (or one left empty or fuzzy):" "$tmp/missing"
LC_ALL=C comm -13 "$tmp/code" "$tmp/entries" >"$tmp/stale"
report "entries of po/en.po that the code no longer uses:" "$tmp/stale"
LC_ALL=C comm -3 "$tmp/code" "$tmp/template" >"$tmp/template.diff"
report "po/zwirbelhut.pot is not what the code gives (tab: only in the template):" "$tmp/template.diff"
if [ "$fail" != 0 ]; then
    echo "To bring them up to date: po/extract.sh po/zwirbelhut.pot &&"
    echo "    msgmerge --update --no-fuzzy-matching --backup=none po/en.po po/zwirbelhut.pot"
    echo "then write the English of each new message in po/en.po and delete the entries marked #~."
    exit 1
fi
echo "catalogs and code agree: $(wc -l <"$tmp/code") messages, each with its English"
