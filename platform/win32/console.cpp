// The text console on Windows: standard output through the common buffer, written out when it is
// full, at every line end on a console, and at consoleFlush. On a console the UTF-8 text goes
// out as UTF-16 through WriteConsoleW, in the attribute in force; redirected, as the UTF-8 bytes.
// Line ends are CR LF. Intensity is the FOREGROUND_INTENSITY bit over the attribute found at
// start, which every end gives back. No heap, no exceptions, no messages.

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/common/console_buffer.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

HANDLE output = nullptr;
bool onConsole = false;
WORD startAttribute = 0;
// High or low intensity is set, so the start attribute is owed back. Read by the control
// handler's thread too.
std::atomic<bool> attributeChanged{false};
std::atomic<HANDLE> attributeHandle{nullptr};

// One piece of the output as UTF-16 (a byte of UTF-8 gives one unit at most).
constexpr std::size_t pieceBytes = 8192;
wchar_t wide[pieceBytes + 1];

// Writes all bytes to a file or pipe, as the program writes its own files. 0 or the error code.
int writeBytes(HANDLE handle, const char* bytes, std::size_t length) {
    return fileWrite(reinterpret_cast<std::intptr_t>(handle), bytes, length);
}

// Writes UTF-8 text (complete characters) to a console as UTF-16. 0 or the error code.
int writeConsoleText(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        std::size_t take = length < pieceBytes ? length : pieceBytes;
        // A piece of a longer text ends before a character that it would cut.
        for (int back = 0;
             back < 3 && take < length && continuesUtf8(static_cast<unsigned char>(bytes[take])); back++) {
            take--;
        }
        int units = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(take), wide,
                                        static_cast<int>(sizeof wide / sizeof wide[0]));
        if (units == 0) return static_cast<int>(GetLastError());
        const wchar_t* at = wide;
        while (units > 0) {
            DWORD done = 0;
            if (!WriteConsoleW(handle, at, static_cast<DWORD>(units), &done, nullptr)) {
                return static_cast<int>(GetLastError());
            }
            at += done;
            units -= static_cast<int>(done);
        }
        bytes += take;
        length -= take;
    }
    return 0;
}

int writeOut(const char* bytes, std::size_t length) {
    return onConsole ? writeConsoleText(output, bytes, length) : writeBytes(output, bytes, length);
}

// Output not written yet; on a console a character cut at its end waits for its rest.
ConsoleBuffer pending{writeOut, false, {}, 0};

int setAttribute(WORD attribute) {
    return SetConsoleTextAttribute(output, attribute) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace

namespace win32 {

void consoleGiveBack() {
    if (!attributeChanged.exchange(false)) return;
    HANDLE handle = attributeHandle.load();
    if (handle != nullptr) SetConsoleTextAttribute(handle, startAttribute);
}

}  // namespace win32

int consoleInit() {
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    pending.length = 0;
    attributeChanged.store(false);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    onConsole = output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) &&
                GetConsoleScreenBufferInfo(output, &info);
    pending.wholeCharacters = onConsole;
    startAttribute = onConsole ? info.wAttributes : 0;
    attributeHandle.store(onConsole ? output : nullptr);
    return 0;
}

int consoleWrite(const char* text, std::size_t length) { return bufferTake(&pending, text, length); }

// A user at a console sees each line as it is finished.
int consoleLineEnd() {
    int err = bufferTake(&pending, "\r\n", 2);
    return err == 0 && onConsole ? bufferFlush(&pending) : err;
}

int consoleIntensity(bool high) {
    if (!onConsole) return 0;
    // The text held so far was written in the attribute in force before.
    int err = bufferFlush(&pending);
    if (err != 0) return err;
    attributeChanged.store(true);
    const WORD bit = FOREGROUND_INTENSITY;
    return setAttribute(high ? static_cast<WORD>(startAttribute | bit)
                             : static_cast<WORD>(startAttribute & ~bit));
}

int consoleRestore() {
    if (!onConsole) return 0;
    int err = bufferFlush(&pending);
    if (err != 0) return err;
    attributeChanged.store(false);
    return setAttribute(startAttribute);
}

int consoleFlush() { return bufferFlush(&pending); }

void errorLine(const char* text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    const std::size_t length = std::strlen(text);
    if (GetConsoleMode(error, &mode)) {
        if (writeConsoleText(error, text, length) == 0) writeConsoleText(error, "\r\n", 2);
    } else if (writeBytes(error, text, length) == 0) {
        writeBytes(error, "\r\n", 2);
    }
}

}  // namespace platform
