// Deleting on Windows: the file of exactly a name (the system finds it regardless of case), by its
// name or through a handle held while it is judged. No heap, no exceptions, no messages: results
// and Win32 error codes only.

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

wchar_t widePathBuffer[win32::wideCapacity];

}  // namespace

int fileRemove(const char* name) {
    DWORD err = 0;
    DWORD attributes = win32::attributesOf(name, widePathBuffer, &err);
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
