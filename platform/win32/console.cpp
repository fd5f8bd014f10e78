// The text console on Windows: standard output through a fixed buffer, written out when it is
// full, at every line end on a console, and at consoleFlush. On a console the UTF-8 text goes
// out as UTF-16 through WriteConsoleW, in the attribute in force; redirected, as the UTF-8 bytes.
// Line ends are CR LF. Intensity is the FOREGROUND_INTENSITY bit over the attribute found at
// start, which every end gives back. No heap, no exceptions, no messages.

#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/platform.h"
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

char pending[8192];
std::size_t pendingLength = 0;
wchar_t wide[sizeof pending + 1];

// How many bytes at the end of text[0..length) begin a UTF-8 character that is not complete.
std::size_t cutCharacter(const char* text, std::size_t length) {
    for (std::size_t back = 1; back <= 3 && back <= length; back++) {
        const unsigned char c = static_cast<unsigned char>(text[length - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

// Writes all bytes to a file or pipe. 0 or the error code.
int writeBytes(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        DWORD chunk = length > 65536 ? 65536 : static_cast<DWORD>(length);
        DWORD done = 0;
        if (!WriteFile(handle, bytes, chunk, &done, nullptr)) return static_cast<int>(GetLastError());
        bytes += done;
        length -= done;
    }
    return 0;
}

// Writes UTF-8 text (complete characters) to a console as UTF-16. 0 or the error code.
int writeConsoleText(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        std::size_t take = length > sizeof pending ? sizeof pending : length;
        // A piece of a longer text ends before a character that it would cut.
        if (take < length) take -= cutCharacter(bytes, take);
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

// Writes out what the buffer holds; on a console an unfinished character waits for its rest.
int flushPending() {
    if (pendingLength == 0) return 0;
    if (!onConsole) {
        int err = writeBytes(output, pending, pendingLength);
        pendingLength = 0;
        return err;
    }
    const std::size_t keep = cutCharacter(pending, pendingLength);
    const std::size_t length = pendingLength - keep;
    int err = writeConsoleText(output, pending, length);
    std::memmove(pending, pending + length, keep);
    pendingLength = keep;
    return err;
}

int put(const char* bytes, std::size_t length) {
    if (pendingLength + length > sizeof pending) {
        int err = flushPending();
        if (err != 0) return err;
        if (pendingLength + length > sizeof pending) {
            // Too big for the buffer: what it holds goes first, then the text itself.
            err = onConsole ? writeConsoleText(output, pending, pendingLength)
                            : writeBytes(output, pending, pendingLength);
            pendingLength = 0;
            if (err != 0) return err;
            return onConsole ? writeConsoleText(output, bytes, length) : writeBytes(output, bytes, length);
        }
    }
    std::memcpy(pending + pendingLength, bytes, length);
    pendingLength += length;
    return 0;
}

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
    pendingLength = 0;
    attributeChanged.store(false);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    onConsole = output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) &&
                GetConsoleScreenBufferInfo(output, &info);
    startAttribute = onConsole ? info.wAttributes : 0;
    attributeHandle.store(onConsole ? output : nullptr);
    return 0;
}

int consoleWrite(const char* text, std::size_t length) { return put(text, length); }

// A user at a console sees each line as it is finished.
int consoleLineEnd() {
    int err = put("\r\n", 2);
    return err == 0 && onConsole ? flushPending() : err;
}

int consoleIntensity(bool high) {
    if (!onConsole) return 0;
    // The text held so far was written in the attribute in force before.
    int err = flushPending();
    if (err != 0) return err;
    attributeChanged.store(true);
    const WORD bit = FOREGROUND_INTENSITY;
    return setAttribute(high ? static_cast<WORD>(startAttribute | bit)
                             : static_cast<WORD>(startAttribute & ~bit));
}

int consoleRestore() {
    if (!onConsole) return 0;
    int err = flushPending();
    if (err != 0) return err;
    attributeChanged.store(false);
    return setAttribute(startAttribute);
}

int consoleFlush() { return flushPending(); }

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
