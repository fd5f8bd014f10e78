#!/usr/bin/env bash
# Every Windows API call of the Win32 backend is either wrapped by the faulty build (a FAULTY
# line in fault_calls.cpp) or named below with the reason why its failure is left out, so a call
# that the backend comes to make is never left out of the fault runs unseen.
# Usage: fault_calls_check.sh FAULT_CALLS_CPP PLATFORM_LIBRARY
set -u
wrappers=$1
library=$2

# Left out: what works on the program's own text, time and process state and cannot fail on a
# file, a directory, a console or a program; the break key's handler, the keyboard's reads and
# waits, which the fault runs never reach (they ask nothing), and the ends of a wait or a child
# that is given up.
left_out="
  GetLastError ExitProcess GetCommandLineW GetCurrentProcess GetCurrentThread GetStdHandle
  GetEnvironmentVariableW GetModuleHandleW GetProcAddress SetErrorMode GetACP GetUserDefaultUILanguage
  CompareStringOrdinal MultiByteToWideChar WideCharToMultiByte
  GetSystemTimeAsFileTime FileTimeToDosDateTime FileTimeToLocalFileTime FileTimeToSystemTime
  QueryPerformanceCounter QueryPerformanceFrequency GetTickCount64 Sleep
  SetConsoleCtrlHandler SetEvent ReadConsoleInputW WaitForMultipleObjects CancelSynchronousIo
  TerminateProcess TerminateJobObject QueryInformationJobObject SetHandleInformation
  FindCloseChangeNotification
"
# Left out: the links for names the ANSI code page cannot carry. The fault runs' names are all
# plain ASCII and never need one; the whole runs show what a link that cannot be made does.
left_out="$left_out CreateHardLinkW"
# Left out: the drive's type, asked once; it has no failure, an unknown drive counts as one whose
# changes the watch may not see.
left_out="$left_out GetDriveTypeW"
# Left out: the watch's idle wait (its change notification renewed, its console keys looked at,
# its stop event reset), which the fault runs never reach: they watch nothing.
left_out="$left_out FindNextChangeNotification PeekConsoleInputW ResetEvent"

wrapped=$(sed -n -E 's/^FAULTY(_CLOSE)?\(([A-Za-z0-9]+).*/\2/p' "$wrappers" | sort -u)
called=$("${NM:-nm}" --undefined-only "$library" | awk 'NF == 2 && $1 == "U" {print $2}' |
         sed -n 's/^__imp_//p' | sort -u)
missing=""
for call in $called; do
    case " $(echo $wrapped) $(echo $left_out) " in
        *" $call "*) ;;
        *) missing="$missing $call" ;;
    esac
done
if [ -n "$missing" ]; then
    echo "the backend calls what the faulty build neither wraps nor leaves out with a reason:$missing"
    echo "add a FAULTY line to $wrappers (and a row to fault_test.cpp), or name it in $0"
    exit 1
fi
echo "every call of the backend is wrapped or left out with its reason"
