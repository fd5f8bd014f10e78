// The system's facts on Windows: its separators, the names of the decoder and of the program, the
// case rule of its names, its error codes, the current directory, and the look at a program to
// start. No heap, no exceptions, no messages: results and Win32 error codes only.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

// The current directory or a program's path in UTF-16, for one call at a time.
wchar_t wideScratch[win32::wideCapacity];

}  // namespace

namespace win32 {

int failureUnlessAbsent() {
    const DWORD code = GetLastError();
    const bool absent =
        code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME;
    return absent ? 0 : static_cast<int>(code);
}

}  // namespace win32

char dirSeparator() { return '\\'; }
char listSeparator() { return ';'; }
const char* decoderFileName() { return "7PLUS.EXE"; }
const char* commandName() { return "ZWIRB"; }

int currentDirectory(char* buffer, std::size_t capacity) {
    if (capacity == 0) return ERROR_INSUFFICIENT_BUFFER;
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(win32::wideCapacity), wideScratch);
    if (length == 0) return static_cast<int>(GetLastError());
    // Too deep for the program's paths: an empty name, and the logic works in ".".
    if (length >= win32::wideCapacity || win32::toUtf8(wideScratch, buffer, capacity) != 0) buffer[0] = '\0';
    return 0;
}

FileInfo programInfo(const char* path) {
    DWORD err = 0;
    const DWORD attributes =
        path[0] == '\0' ? INVALID_FILE_ATTRIBUTES : win32::attributesOf(path, wideScratch, &err);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FileInfo{kindNone, false};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileInfo{kindDirectory, false};
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileInfo{kindOther, false};
    // Windows keeps no right to execute apart from the right to read: a file is a program to
    // start, and a start that fails is reported by the start.
    return FileInfo{kindFile, true};
}

bool hasDirectoryPart(const char* name) { return !win32::isBareName(name); }
bool namesIgnoreCase() { return true; }

int errorNotFound() { return ERROR_FILE_NOT_FOUND; }
int errorNameTooLong() { return ERROR_FILENAME_EXCED_RANGE; }
int errorTooManyOpen() { return ERROR_TOO_MANY_OPEN_FILES; }
int errorBadHandle() { return ERROR_INVALID_HANDLE; }
bool errorOfTheMachine(int error) {
    return error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NOT_ENOUGH_MEMORY ||
           error == ERROR_OUTOFMEMORY || error == ERROR_NO_SYSTEM_RESOURCES || error == ERROR_IO_DEVICE ||
           error == ERROR_CRC;
}

}  // namespace platform
