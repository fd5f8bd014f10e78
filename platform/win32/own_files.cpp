// The program's own files on Windows: the folder that holds its memory under %LOCALAPPDATA%
// (made where it is missing), and files written beside their place, flushed to the disk and
// moved into it. Results and Win32 error codes only; no heap, no exceptions, no messages.

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

constexpr char folderName[] = "\\Zwirbelhut";

wchar_t wideFolder[win32::wideCapacity];
wchar_t wideFrom[win32::wideCapacity];
wchar_t wideTo[win32::wideCapacity];

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The directory of this path, made where it is missing. 0; ERROR_PATH_NOT_FOUND where its
// parent is missing too; ERROR_DIRECTORY where something else has the name; or another code.
int makeDirectory(const wchar_t* path) {
    if (CreateDirectoryW(path, nullptr)) return 0;
    const DWORD err = GetLastError();
    if (err == ERROR_PATH_NOT_FOUND) return static_cast<int>(err);
    // A directory that is there already is the one wanted, whatever the system said of it
    // (access refused to a parent this user may not write, say).
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
    return static_cast<int>(err);
}

}  // namespace

int stateFolder(char* out, std::size_t capacity) {
    if (capacity == 0) return ERROR_FILENAME_EXCED_RANGE;
    out[0] = '\0';
    const char* base = envValue("LOCALAPPDATA");
    if (base == nullptr || base[0] == '\0') return errorNotFound();
    std::size_t length = std::strlen(base);
    while (length > 0 && (base[length - 1] == '\\' || base[length - 1] == '/')) length--;
    if (length + sizeof folderName > capacity) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(out, base, length);
    std::memcpy(out + length, folderName, sizeof folderName);
    int err = win32::widePath(out, wideFolder, win32::wideCapacity);
    if (err != 0) {
        out[0] = '\0';
        return err;
    }
    // Up from the folder itself to the first that is there or can be made, cutting the path at
    // its separators; then down again, making each one on the way.
    const std::size_t whole = std::wcslen(wideFolder);
    std::size_t end = whole;
    for (;;) {
        err = makeDirectory(wideFolder);
        if (err != ERROR_PATH_NOT_FOUND) break;
        std::size_t cut = end;
        while (cut > 0 && !isSeparator(wideFolder[cut - 1])) cut--;
        while (cut > 0 && isSeparator(wideFolder[cut - 1])) cut--;
        if (cut == 0) break;
        wideFolder[cut] = L'\0';
        end = cut;
    }
    while (err == 0 && end < whole) {
        wideFolder[end] = L'\\';
        end = std::wcslen(wideFolder);
        err = makeDirectory(wideFolder);
    }
    return err;
}

int fileCreate(const char* path, std::intptr_t* handleOut) {
    int err = win32::widePath(path, wideFrom, win32::wideCapacity);
    if (err != 0) return err;
    // Read by others at most while it is written; never inherited by a started program.
    HANDLE handle = CreateFileW(wideFrom, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    *handleOut = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

int fileWrite(std::intptr_t handle, const void* data, std::size_t length) {
    const auto* at = static_cast<const unsigned char*>(data);
    constexpr std::size_t largestWrite = std::size_t{1} << 30;
    while (length > 0) {
        const DWORD ask = static_cast<DWORD>(length < largestWrite ? length : largestWrite);
        DWORD done = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(handle), at, ask, &done, nullptr)) {
            return static_cast<int>(GetLastError());
        }
        // A disk that takes nothing more is full.
        if (done == 0) return ERROR_DISK_FULL;
        at += done;
        length -= done;
    }
    return 0;
}

int fileCommit(std::intptr_t handle) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) ? 0 : static_cast<int>(GetLastError());
}

int fileReplace(const char* from, const char* to) {
    int err = win32::widePath(from, wideFrom, win32::wideCapacity);
    if (err == 0) err = win32::widePath(to, wideTo, win32::wideCapacity);
    if (err != 0) return err;
    if (!MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return static_cast<int>(GetLastError());
    }
    return 0;
}

}  // namespace platform
