// Program start and end on Windows: the command line (GetCommandLineW, split by the C runtime's
// rules), the environment, the break flag and the console control handler. Reports only; no
// program messages, no heap, no exceptions. The only ending done here is the one asked for
// (platformExit), or the system's own after a close, log-off or shut-down event.
//
// Control events, as the handler takes them:
//   CTRL_C_EVENT, CTRL_BREAK_EVENT   the break key: noted, and the key wait woken; while the
//                                    decoder runs and for half a second after, passed over here
//                                    (the decoder, on the same console, gets it with its default
//                                    handling)
//   CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
//                                    the decoder is ended and its links removed, the attribute
//                                    found at start is given back, then the system's default
//                                    handling ends the program

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/common/language.h"
#include "platform/platform.h"
#include "platform/win32/command_words.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

// The command line in UTF-8, and its words split out of it.
char commandLine[win32::utf8Capacity];
char wordText[win32::utf8Capacity];
// Every word needs a character and a gap, so no command line has more.
constexpr std::size_t maxWords = win32::wideCapacity / 2 + 1;
const char* words[maxWords];
std::size_t wordCount = 0;

// Never cleared: a break ends the run, so it stays pending for every later question.
std::atomic<bool> breakFlag{false};
std::atomic<bool> childRunning{false};
// A break key seen while the decoder ran, or in the moment after its end: the decoder's end
// counts as one by the break key, whatever its exit code (a child ended by Ctrl-C may say 0).
std::atomic<bool> childBreak{false};
// The system calls each program's handler on a thread of its own, so the break key that ended
// the decoder may reach this program only after the decoder's end was seen: for a moment after
// it, the key is still the decoder's.
constexpr unsigned long long childGraceMs = 500;
std::atomic<unsigned long long> childEndTick{0};
std::atomic<bool> waitingForByte{false};
HANDLE breakSignal = nullptr;
HANDLE mainThread = nullptr;

// How the system reports critical errors (a drive without a disk): with a dialog box as found at
// start, or to the program, as this program has it.
constexpr UINT ownErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
UINT startErrorMode = 0;

// The longest a close, log-off or shut-down of the console waits here for the watch to end; the
// system ends the program once the handler returns.
constexpr DWORD stopEndWaitMs = 4000;

BOOL WINAPI onControlEvent(DWORD event) {
    if (win32::stopMode()) {
        win32::noteStop();
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
        // The main thread ends the program meanwhile, which ends this thread with it.
        Sleep(stopEndWaitMs);
        win32::consoleGiveBack();
        return FALSE;
    }
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (childRunning.load() || GetTickCount64() - childEndTick.load() < childGraceMs) {
                childBreak.store(true);
                return TRUE;
            }
            breakFlag.store(true);
            if (breakSignal != nullptr) SetEvent(breakSignal);
            if (waitingForByte.load() && mainThread != nullptr) CancelSynchronousIo(mainThread);
            return TRUE;
        default:
            // The decoder holds its files open until it is gone; then its links can go.
            win32::endChildren();
            win32::dropLinks();
            win32::consoleGiveBack();
            return FALSE;
    }
}

// A few environment values at once, each kept in its own slot until it is asked for again.
constexpr int envSlots = 4;
struct EnvSlot {
    char name[64];
    char value[win32::utf8Capacity];
};
EnvSlot envValues[envSlots];
int nextEnvSlot = 0;
wchar_t wideName[64];
wchar_t wideValue[win32::wideCapacity];

}  // namespace

namespace win32 {

bool breakNoted() { return breakFlag.load(); }
void noteBreak() {
    if (stopMode()) {
        noteStop();
        return;
    }
    breakFlag.store(true);
    if (breakSignal != nullptr) SetEvent(breakSignal);
}
void wakeWaits() {
    if (breakSignal != nullptr) SetEvent(breakSignal);
    if (waitingForByte.load() && mainThread != nullptr) CancelSynchronousIo(mainThread);
}
void* breakEvent() { return breakSignal; }
// The child gets the error mode this program found at start; this program keeps its own.
void childStarts() {
    childBreak.store(false);
    SetErrorMode(startErrorMode);
    childRunning.store(true);
}
void childEnded() {
    childEndTick.store(GetTickCount64());
    childRunning.store(false);
    SetErrorMode(ownErrorMode);
}
bool childBreakSeen() { return childBreak.load(); }
void byteWaitStarts() { waitingForByte.store(true); }
void byteWaitEnded() { waitingForByte.store(false); }

}  // namespace win32

void platformInit(int, char**) {
    // The C runtime's own argv is in the ANSI code page; the wide command line keeps every name.
    wordCount = 0;
    if (win32::toUtf8(GetCommandLineW(), commandLine, sizeof commandLine) == 0) {
        wordCount = win32::splitCommandLine(commandLine, wordText, sizeof wordText, words, maxWords);
        if (wordCount > maxWords) wordCount = maxWords;
    }
    breakSignal = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        mainThread = nullptr;
    }
    SetConsoleCtrlHandler(onControlEvent, TRUE);
    // No system dialog box for a drive without a disk; the failure comes back as an error code.
    startErrorMode = SetErrorMode(ownErrorMode);
    chooseLanguage();
}

void platformExit(int status) {
    win32::dropLinks();
    win32::consoleGiveBack();
    ExitProcess(static_cast<UINT>(status));
}

int argCount() { return wordCount > 0 ? static_cast<int>(wordCount - 1) : 0; }

const char* argAt(int index) {
    if (index < 1 || index > argCount()) return nullptr;
    return words[index];
}

const char* envValue(const char* name) {
    if (win32::toWide(name, wideName, sizeof wideName / sizeof wideName[0]) != 0) return nullptr;
    DWORD length = GetEnvironmentVariableW(wideName, wideValue, static_cast<DWORD>(win32::wideCapacity));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
    if (length >= win32::wideCapacity) return nullptr;
    if (length == 0) wideValue[0] = L'\0';
    int slot = 0;
    while (slot < envSlots && std::strcmp(envValues[slot].name, name) != 0) slot++;
    if (slot == envSlots) {
        slot = nextEnvSlot;
        nextEnvSlot = (nextEnvSlot + 1) % envSlots;
        std::strncpy(envValues[slot].name, name, sizeof envValues[slot].name - 1);
        envValues[slot].name[sizeof envValues[slot].name - 1] = '\0';
    }
    if (win32::toUtf8(wideValue, envValues[slot].value, sizeof envValues[slot].value) != 0) return nullptr;
    return envValues[slot].value;
}

bool breakPending() { return breakFlag.load(); }

}  // namespace platform
