#!/usr/bin/env bash
# Names the tests that skipped, from the JUnit files that ctest --output-junit wrote: one line per
# reason, with the tests (a parameterised test's cases as one, with their count) and the stages
# it held in. The reason is a skipped GoogleTest's message (the line after "...: Skipped"), a
# script's "SKIP: ..." line, or else ctest's own word for the skip.
# Usage: skipped_tests.sh STAGE=JUNIT_FILE...   (a file that is not there is passed over)
set -eu
files=()
for arg in "$@"; do
    [ -f "${arg#*=}" ] && files+=("$arg")
done
[ ${#files[@]} -gt 0 ] || exit 0
for arg in "${files[@]}"; do
    printf '%s\n' "#stage ${arg%%=*}"
    cat -- "${arg#*=}"
    printf '\n'
done | awk '
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'\''", s)
    gsub(/&#13;/, "", s); gsub(/&amp;/, "\\&", s)
    return s
}
function attribute(line, key,    at, rest) {
    at = index(line, " " key "=\"")
    if (at == 0) return ""
    rest = substr(line, at + length(key) + 3)
    return unescape(substr(rest, 1, index(rest, "\"") - 1))
}
function note(list, item,    n, i, parts) {
    n = split(list, parts, SUBSEP)
    for (i = 1; i <= n; i++) if (parts[i] == item) return list
    return list == "" ? item : list SUBSEP item
}
function finish(    family, key) {
    if (!skipped) return
    key = reason != "" ? reason : ctestWord
    if (!(key in stages)) order[++groups] = key
    stages[key] = note(stages[key], stage)
    family = name
    sub(/  # GetParam\(\) = .*$/, "", family)
    # A case of a parameterised test (Prefix/Suite.Test/case) counts under its test.
    if (match(family, /\.[^.\/]*\/[^.]*$/)) family = substr(family, 1, RSTART) substr(family, RSTART + 1, index(substr(family, RSTART + 1), "/") - 1) "/*"
    if (!((key, family) in cases)) families[key] = note(families[key], family)
    if (!((key, family, name) in seen)) cases[key, family]++
    seen[key, family, name] = 1
}
/^#stage / { stage = substr($0, 8); next }
/<testcase / { name = attribute($0, "name"); skipped = 0; reason = ""; ctestWord = ""; afterSkip = 0; next }
/<skipped/ { skipped = 1; ctestWord = attribute($0, "message"); next }
/<\/testcase>/ { finish(); next }
{
    line = $0
    sub(/\r$/, "", line)
    sub(/^[ \t]*<system-out>/, "", line)
    sub(/<\/system-out>$/, "", line)
    line = unescape(line)
    if (afterSkip && reason == "") reason = line
    afterSkip = line ~ /: Skipped$/
    if (reason == "" && line ~ /^SKIP: /) reason = substr(line, 7)
}
END {
    for (g = 1; g <= groups; g++) {
        key = order[g]
        n = split(families[key], list, SUBSEP)
        tests = ""
        for (i = 1; i <= n; i++) {
            shown = list[i]
            if (cases[key, list[i]] > 1) shown = shown " (" cases[key, list[i]] ")"
            tests = tests (i > 1 ? ", " : "") shown
        }
        gsub(SUBSEP, ", ", stages[key])
        print "== skipped (" stages[key] "): " tests ": " key
    }
}'
