#!/usr/bin/env bash
# Checks that no compiler makes: the logic reaches the OS only through platform/, every room
# includes only from itself and the rooms below it, and the program's own code neither allocates
# on the heap nor throws, nor fills static storage before main, nor calls a Windows ANSI function,
# and every source is laid out by the project's .clang-format.
# Usage: house_rules.sh SOURCE_DIR LIBRARY...
set -u
src=$1
shift
status=0

# The rooms of the program, bottom first: each includes only from itself and the rooms below it.
rooms="platform base select decoder phases run"
logic="base select decoder phases run"

hits=$(cd "$src" && for room in $logic; do git ls-files -co --exclude-standard -- "$room/*"; done |
       xargs -r grep -n -E '#include *<(unistd|termios|dirent|fcntl|signal|spawn|windows|pty|utmp|sys/[a-z_]+)\.h>' || true)
if [ -n "$hits" ]; then
    echo "OS headers outside platform/:"
    echo "$hits"
    status=1
fi

below=""
for room in $rooms; do
    below="$below $room"
    against=$(cd "$src" && git ls-files -co --exclude-standard -- "$room/*" | xargs -r grep -n -E '#include *"' |
              while IFS= read -r hit; do
                  target=$(printf '%s\n' "$hit" | sed -E 's/.*#include *"([^/"]+)\/.*/\1/')
                  case " $below " in *" $target "*) ;; *) printf '%s\n' "$hit" ;; esac
              done)
    if [ -n "$against" ]; then
        echo "includes against the order of the rooms ($rooms) in $room/:"
        echo "$against"
        status=1
    fi
done

# Every source follows the project's .clang-format, so a diff shows changes, not layout.
unformatted=$(cd "$src" && git ls-files -co --exclude-standard -- '*.cpp' '*.h' |
              xargs -r "${CLANG_FORMAT:-clang-format}" --dry-run --Werror 2>&1 >/dev/null |
              sed -n -E 's/^([^:]+):[0-9]+:[0-9]+: error:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
    echo "not formatted by .clang-format (run clang-format -i on them):"
    echo "$unformatted"
    status=1
fi

for lib in "$@"; do
    ansi=$("${NM:-nm}" --undefined-only "$lib" 2>/dev/null | grep -E ' U __imp_[A-Za-z]+A$' || true)
    if [ -n "$ansi" ]; then
        echo "$(basename "$lib") calls the ANSI functions of Windows, not the W ones:"
        echo "$ansi"
        status=1
    fi
    bad=$("${NM:-nm}" -C --undefined-only "$lib" 2>/dev/null |
          grep -E ' U (operator new|operator delete|malloc|calloc|realloc|free|__cxa_throw|__cxa_allocate_exception|strdup)\b' || true)
    if [ -n "$bad" ]; then
        echo "$(basename "$lib") allocates or throws:"
        echo "$bad"
        status=1
    fi
    # Static storage is zero until used: code that fills it before main (a constructor run at
    # start, a guarded local static) would touch every page of it in every run.
    early=$("${NM:-nm}" "$lib" 2>/dev/null | grep -E '_GLOBAL__sub_I_| U __cxa_guard_acquire' || true)
    if [ -n "$early" ]; then
        echo "$(basename "$lib") fills static storage at start or guards a local static:"
        echo "$early"
        status=1
    fi
done
[ $status -eq 0 ] && echo "house rules kept"
exit $status
