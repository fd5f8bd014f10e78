// The idle wait of a watch on Windows: one WaitForMultipleObjects over a change notification of
// its own on the working directory, the event the control handler sets, and, where asked, the
// console's input. The stop on request: Ctrl-C, Ctrl-Break and the console's close, log-off and
// shut-down ask the program to stop (startup.cpp's handler calls noteStop). No heap, no
// exceptions, no messages.
//
// Changes reported: FILE_NOTIFY_CHANGE_FILE_NAME (names made, deleted, renamed), _SIZE and
// _LAST_WRITE (contents), _ATTRIBUTES. A notification that cannot be set again ends the reports.

#include <windows.h>

#include <atomic>
#include <initializer_list>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

constexpr DWORD watchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_ATTRIBUTES;

HANDLE notification = INVALID_HANDLE_VALUE;
bool blind = false;
bool blindTold = false;
std::atomic<bool> stopModeOn{false};
std::atomic<bool> stopFlag{false};

bool isConsole(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

namespace win32 {

bool stopMode() { return stopModeOn.load(); }
bool stopNoted() { return stopFlag.load(); }
void noteStop() {
    stopFlag.store(true);
    wakeWaits();
}

}  // namespace win32

bool consoleIsTerminal() { return isConsole(STD_INPUT_HANDLE) && isConsole(STD_OUTPUT_HANDLE); }

bool isConsoleFile(const FileIdentity& file) {
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE handle = GetStdHandle(which);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
            continue;
        FileIdentity written{};
        if (win32::handleIdentity(handle, &written, nullptr) == 0 && sameFile(written, file)) return true;
    }
    return false;
}

void stopOnRequest() { stopModeOn.store(true); }

bool stopRequested() { return stopFlag.load(); }

int idleWatchOpen(const char*) {
    if (notification != INVALID_HANDLE_VALUE) FindCloseChangeNotification(notification);
    notification = FindFirstChangeNotificationW(L".", FALSE, watchedChanges);
    if (notification == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    blind = false;
    blindTold = false;
    return 0;
}

int idleWait(int timeoutMs, bool withKeys) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const bool keys = withKeys && consoleIsTerminal();
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs >= 0 ? timeoutMs : 0);
    for (;;) {
        if (stopFlag.load()) return idleStop;
        if (blind && !blindTold) {
            blindTold = true;
            return idleBlind;
        }
        HANDLE waits[3];
        DWORD count = 0;
        const DWORD stopAt = count;
        waits[count++] = static_cast<HANDLE>(win32::breakEvent());
        const DWORD changeAt = notification != INVALID_HANDLE_VALUE && !blind ? count : MAXDWORD;
        if (changeAt != MAXDWORD) waits[count++] = notification;
        const DWORD keyAt = keys ? count : MAXDWORD;
        if (keys) waits[count++] = input;
        DWORD limit = INFINITE;
        if (timeoutMs >= 0) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return idleTimeout;
            limit = static_cast<DWORD>(deadline - now);
        }
        const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, limit);
        if (woke == WAIT_TIMEOUT) return idleTimeout;
        if (woke == WAIT_FAILED) return idleTimeout;
        const DWORD at = woke - WAIT_OBJECT_0;
        if (at == stopAt) {
            if (stopFlag.load()) return idleStop;
            // Set before the stop mode by a break key, which the next write acts on: of no
            // meaning to this wait.
            ResetEvent(waits[stopAt]);
            continue;
        }
        if (at == changeAt) {
            if (!FindNextChangeNotification(notification)) blind = true;
            return idleChange;
        }
        if (at == keyAt && win32::keyWaiting(input)) return idleKey;
    }
}

}  // namespace platform
