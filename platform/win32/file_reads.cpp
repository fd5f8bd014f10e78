// Reading a file on Windows: a regular file opened so that it stands in no one's way, its
// last-write time, its bytes, its close. The text-file rules over them are platform/common/'s.
// No heap, no exceptions, no messages.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

wchar_t wideRead[win32::wideCapacity];

}  // namespace

int fileOpenRead(const char* name, std::intptr_t* handleOut, Moment* lastWrite) {
    int err = win32::widePath(name, wideRead, win32::wideCapacity);
    if (err != 0) return err;
    // Shared for writing and deleting too, so the program never stands in another's way.
    HANDLE handle =
        CreateFileW(wideRead, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    // The basic information only: the attributes and stamps, without the volume's serial number,
    // which costs Wine a look at the volume itself.
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
        err = static_cast<int>(GetLastError());
        CloseHandle(handle);
        return err;
    }
    // Regular files only: a device or a pipe is never read.
    if (GetFileType(handle) != FILE_TYPE_DISK || (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return ERROR_BAD_FILE_TYPE;
    }
    *handleOut = reinterpret_cast<std::intptr_t>(handle);
    const auto stamp = static_cast<std::uint64_t>(info.LastWriteTime.QuadPart);
    *lastWrite =
        win32::momentOfFileTime(static_cast<DWORD>(stamp & 0xFFFFFFFFu), static_cast<DWORD>(stamp >> 32));
    return 0;
}

int fileRead(std::intptr_t handle, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    DWORD done = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, static_cast<DWORD>(capacity), &done, nullptr)) {
        const DWORD err = GetLastError();
        if (err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE) {
            *got = 0;
            return 0;
        }
        return static_cast<int>(err);
    }
    *got = done;
    return 0;
}

int fileClose(std::intptr_t handle) {
    return CloseHandle(reinterpret_cast<HANDLE>(handle)) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace platform
