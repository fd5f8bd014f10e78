#!/usr/bin/env bash
# Every function of the C library that the POSIX backend calls is either wrapped by the faulty
# build (a wrapper in fault_calls.cpp) or named below with the reason why its failure is left
# out, so a call that the backend comes to make is never left out of the fault runs unseen.
# Usage: fault_calls_check.sh FAULT_CALLS_CPP PLATFORM_LIBRARY
set -u
wrappers=$1
library=$2

# Left out: what works on the program's own memory, text and process state and cannot fail on
# a file, a directory, a terminal or a program.
left_out="
  memchr memcmp memcpy memmove memset strcat strchr strcmp strcpy strlen strrchr strcspn strncmp snprintf
  __strcat_chk
  __memcpy_chk __memset_chk __snprintf_chk __strcpy_chk __stack_chk_fail __errno_location
  environ getenv atexit _exit getpid getppid getpgrp geteuid kill raise prctl
  sigaction sigaddset sigdelset sigemptyset sigfillset sigismember sigprocmask pthread_sigmask
  clock_gettime nanosleep localtime_r
  setlocale bindtextdomain bind_textdomain_codeset dgettext newlocale freelocale
"
# Left out: the standard descriptors looked at and mended once at the start, the terminal's
# owner asked, the coder waited for (these fail only where no child is), a watch taken off, and
# the keyboard's wait and the watch's idle wait, which the fault runs never reach (they ask
# nothing and watch nothing).
left_out="$left_out fcntl dup2 isatty tcgetpgrp waitid waitpid inotify_rm_watch pselect ppoll"
# Left out: the English catalog mapped once at the start; a failure leaves the run in German, as
# a missing catalog does.
left_out="$left_out mmap"

wrapped=$(grep -o '__wrap_[A-Za-z0-9_]*(' "$wrappers" | sed -e 's/^__wrap_//' -e 's/($//' | sort -u)
called=$("${NM:-nm}" --undefined-only "$library" | awk 'NF == 2 && $1 == "U" {print $2}' |
         grep -v -E '^(_Z|__asan_|__ubsan_|_GLOBAL_OFFSET_TABLE_)' | sed 's/@.*//' | sort -u)
missing=""
for call in $called; do
    case " $(echo $wrapped) $(echo $left_out) " in
        *" $call "*) ;;
        *) missing="$missing $call" ;;
    esac
done
if [ -n "$missing" ]; then
    echo "the backend calls what the faulty build neither wraps nor leaves out with a reason:$missing"
    echo "add a wrapper to $wrappers (and a row to fault_test.cpp), or name it in $0"
    exit 1
fi
echo "every call of the backend is wrapped or left out with its reason"
