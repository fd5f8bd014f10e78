// Starting a program on Windows: CreateProcessW with the program's path as the application name
// (no search, no shell) and a command line whose every word is quoted by the C runtime's rules,
// in the current directory, with this program's standard handles and console, in a job that
// ends with this program. While it runs the break key is the child's alone; this program waits.
// Reports results and Win32 error codes; no heap, no exceptions, no messages.
//
// Exit codes, as the logic counts them:
//   0xC000013A (STATUS_CONTROL_C_EXIT)   ended by the break key (endedByBreak)
//   0..255                               a normal end with that code (endedNormally)
//   anything else                        ended another way, a crash for instance (endedOtherwise); no
//                                        code is ever cut to its low byte and read as success
// A break key seen while the child ran makes its end one by the break key (endedByBreak), whatever
// its code: a child ended by Ctrl-C may say 0.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/command_words.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

constexpr DWORD controlCExit = 0xC000013AUL;

char commandLine[win32::utf8Capacity];
wchar_t wideCommandLine[win32::wideCapacity];
wchar_t wideProgram[win32::wideCapacity];

// The child's end as the logic counts it.
ProgramResult resultOf(DWORD code) {
    if (code == controlCExit) return ProgramResult{endedByBreak, 0, false};
    if (code > 255) return ProgramResult{endedOtherwise, 0, false};
    return ProgramResult{endedNormally, static_cast<int>(code), false};
}

// The job every child goes into, started suspended and let go once it is in: the system closes
// it at any end of this program, a crash included, and kills what is in it then. Never inherited,
// never closed by the program itself; null where none could be made. A child that cannot go in
// (Windows 7, with this program in a job itself) runs unbound, and its result says so.
HANDLE job = nullptr;
bool jobTried = false;

// The job, made at the first call: its processes are killed when its last handle closes.
HANDLE bindingJob() {
    if (jobTried) return job;
    jobTried = true;
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(made);
        return nullptr;
    }
    job = made;
    return job;
}

}  // namespace

namespace win32 {

void endChildren() {
    if (job == nullptr || !TerminateJobObject(job, 1)) return;
    for (int waited = 0; waited < 40; waited++) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                       sizeof accounting, nullptr) ||
            accounting.ActiveProcesses == 0) {
            return;
        }
        Sleep(50);
    }
}

}  // namespace win32

namespace {

// The standard handle for the child, made inheritable where it can be (a console handle of an
// old system cannot, and needs not).
HANDLE handed(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

// In stop mode: waits for the child's end, or for a stop; then gives the child stopGraceMs to end
// and kills it if it has not. True when it was killed (it has ended then too).
bool endedByStop(HANDLE process) {
    HANDLE waits[2] = {process, static_cast<HANDLE>(win32::breakEvent())};
    const DWORD count = waits[1] != nullptr ? 2 : 1;
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1) return false;
        if (win32::stopNoted()) break;
        ResetEvent(waits[1]);
    }
    if (WaitForSingleObject(process, static_cast<DWORD>(stopGraceMs)) == WAIT_OBJECT_0) return false;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    return true;
}

}  // namespace

int programRunWait(const char* path, const char* const* argv, ProgramResult* result) {
    std::size_t length = 0;
    commandLine[0] = '\0';
    for (int i = 0; argv[i] != nullptr; i++) {
        if (!win32::appendWord(argv[i], i == 0, commandLine, sizeof commandLine, &length)) {
            return ERROR_FILENAME_EXCED_RANGE;
        }
    }
    int err = win32::toWide(commandLine, wideCommandLine, win32::wideCapacity);
    if (err == 0) err = win32::widePath(path, wideProgram, win32::wideCapacity);
    if (err != 0) return err;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handed(STD_INPUT_HANDLE);
    startup.hStdOutput = handed(STD_OUTPUT_HANDLE);
    startup.hStdError = handed(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};

    HANDLE binding = bindingJob();
    win32::childStarts();
    if (!CreateProcessW(wideProgram, wideCommandLine, nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &child)) {
        err = static_cast<int>(GetLastError());
        win32::childEnded();
        return err;
    }
    const bool bound = binding != nullptr && AssignProcessToJobObject(binding, child.hProcess);
    if (ResumeThread(child.hThread) == static_cast<DWORD>(-1)) {
        err = static_cast<int>(GetLastError());
        TerminateProcess(child.hProcess, 1);
        WaitForSingleObject(child.hProcess, INFINITE);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        win32::childEnded();
        return err;
    }
    CloseHandle(child.hThread);
    DWORD code = 0;
    const bool ended = win32::stopMode() && endedByStop(child.hProcess);
    if ((!ended && WaitForSingleObject(child.hProcess, INFINITE) == WAIT_FAILED) ||
        !GetExitCodeProcess(child.hProcess, &code)) {
        err = static_cast<int>(GetLastError());
    }
    CloseHandle(child.hProcess);
    win32::childEnded();
    win32::ownChangeMade();
    if (err == 0) {
        *result = ended                     ? ProgramResult{endedOtherwise, 0, false}
                  : win32::childBreakSeen() ? ProgramResult{endedByBreak, 0, false}
                                            : resultOf(code);
        result->unbound = !bound;
    }
    return err;
}

bool decoderIndexApart() { return false; }

}  // namespace platform
