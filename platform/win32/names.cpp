// Names on Windows: the separators, the current directory, and looking at and deleting the file
// of exactly a name (the system finds it regardless of case), by its name or through a handle
// held while it is judged. No heap, no exceptions, no messages: results and Win32 error codes
// only.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

wchar_t widePathBuffer[win32::wideCapacity];
wchar_t wideCurrent[win32::wideCapacity];

// The attributes of a path, or INVALID_FILE_ATTRIBUTES with the error code in *err.
DWORD attributesOf(const char* path, DWORD* err) {
    *err = static_cast<DWORD>(win32::widePath(path, widePathBuffer, win32::wideCapacity));
    if (*err != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = GetFileAttributesW(widePathBuffer);
    if (attributes == INVALID_FILE_ATTRIBUTES) *err = GetLastError();
    return attributes;
}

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
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(win32::wideCapacity), wideCurrent);
    if (length == 0) return static_cast<int>(GetLastError());
    // Too deep for the program's paths: an empty name, and the logic works in ".".
    if (length >= win32::wideCapacity || win32::toUtf8(wideCurrent, buffer, capacity) != 0) buffer[0] = '\0';
    return 0;
}

FileInfo programInfo(const char* path) {
    DWORD err = 0;
    const DWORD attributes = path[0] == '\0' ? INVALID_FILE_ATTRIBUTES : attributesOf(path, &err);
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

int fileRemove(const char* name) {
    DWORD err = 0;
    DWORD attributes = attributesOf(name, &err);
    if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(err);
    // A write-protected file is protected, as DEL has it; a directory is no file to delete.
    if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return ERROR_ACCESS_DENIED;
    if (!DeleteFileW(widePathBuffer)) return static_cast<int>(GetLastError());
    win32::ownChangeMade();
    return 0;
}

int fileRemoveIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity) {
    *removed = false;
    if (capacity > 0) kept[0] = '\0';
    int err = win32::widePath(name, widePathBuffer, win32::wideCapacity);
    if (err != 0) return err;
    // Held without sharing it for writing, the file can be neither changed nor replaced while it
    // is judged; it goes through the handle, whatever its name by then. A link is held itself.
    HANDLE handle = CreateFileW(widePathBuffer, DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int code = win32::failureUnlessAbsent();
        if (code == 0) return 0;
        // Held open by another for writing, say: a refusal only where the noted file stands.
        FileIdentity now{};
        if (fileIdentity(name, &now) == 0 && !sameFileUnchanged(now, noted)) return 0;
        return code;
    }
    FileIdentity held{};
    unsigned long attributes = 0;
    err = win32::handleIdentity(handle, &held, &attributes);
    bool same = err == 0 && sameFileUnchanged(held, noted);
    if (err == 0 && !same && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link names the file it reaches, as the noted identity does; the link itself goes.
        FileIdentity reached{};
        same = fileIdentity(name, &reached) == 0 && sameFileUnchanged(reached, noted);
    }
    if (same && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        // A write-protected file is protected, as DEL has it.
        err = ERROR_ACCESS_DENIED;
    } else if (same) {
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
            *removed = true;
        } else {
            err = static_cast<int>(GetLastError());
        }
    }
    CloseHandle(handle);
    if (*removed) win32::ownChangeMade();
    return err;
}

}  // namespace platform
