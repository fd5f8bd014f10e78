// What makes a file the same file on Windows, the attributes of a path, and the lock on the
// directory a run works in: a hidden file of the program's own, opened without sharing and
// deleted when it is closed, which the system does at every end of the process, a crash included.
// Results and Win32 error codes only; no heap, no messages.

#include <windows.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

wchar_t wideIdentityPath[win32::wideCapacity];
char lockPath[win32::utf8Capacity];

// The lock file's name: hidden, so no walk lists it; not a DOS name any phase looks for.
constexpr char lockName[] = "ZWIRB$$.LCK";

}  // namespace

namespace win32 {

int handleIdentity(void* opened, FileIdentity* identity, unsigned long* attributes) {
    *identity = FileIdentity{kindNone, 0, 0, 0, 0, 0};
    HANDLE handle = static_cast<HANDLE>(opened);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return static_cast<int>(GetLastError());
    // The change time is the basic information's alone; a file system without one gives 0.
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        basic.ChangeTime.QuadPart = 0;
    const DWORD type = GetFileType(handle);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        identity->kind = kindDirectory;
    } else if (type != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        identity->kind = kindOther;
    } else {
        identity->kind = kindFile;
    }
    identity->volume = info.dwVolumeSerialNumber;
    identity->file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity->size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    identity->lastWrite =
        win32::momentOfFileTime(info.ftLastWriteTime.dwLowDateTime, info.ftLastWriteTime.dwHighDateTime);
    const auto change = static_cast<std::uint64_t>(basic.ChangeTime.QuadPart);
    identity->changed = change == 0 ? 0
                                    : win32::momentOfFileTime(static_cast<DWORD>(change & 0xFFFFFFFFu),
                                                              static_cast<DWORD>(change >> 32));
    if (attributes != nullptr) *attributes = info.dwFileAttributes;
    return 0;
}

unsigned long attributesOf(const char* path, wchar_t* wide, unsigned long* err) {
    *err = static_cast<DWORD>(widePath(path, wide, wideCapacity));
    if (*err != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) *err = GetLastError();
    return attributes;
}

}  // namespace win32

int fileIdentity(const char* name, FileIdentity* identity) {
    *identity = FileIdentity{kindNone, 0, 0, 0, 0, 0};
    int err = win32::widePath(name, wideIdentityPath, win32::wideCapacity);
    if (err != 0) return err;
    // No access asked for: the file is looked at, never opened for reading, and stands in no
    // one's way. A directory opens only with backup semantics.
    HANDLE handle = CreateFileW(wideIdentityPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return win32::failureUnlessAbsent();
    err = win32::handleIdentity(handle, identity, nullptr);
    CloseHandle(handle);
    return err;
}

// Windows keeps no owners the program could judge a directory entry by.
int entryGuard(const char*, EntryGuard* guard) {
    const Guarded nobodyElse{true, false, true, false, false};
    *guard = EntryGuard{false, nobodyElse, false, nobodyElse};
    return 0;
}

LockState directoryLock(const char* dir, int* error) {
    *error = 0;
    const std::size_t length = std::strlen(dir);
    if (length + sizeof lockName > sizeof lockPath) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return lockRefused;
    }
    std::memcpy(lockPath, dir, length);
    std::memcpy(lockPath + length, lockName, sizeof lockName);
    int err = win32::widePath(lockPath, wideIdentityPath, win32::wideCapacity);
    if (err != 0) {
        *error = err;
        return lockRefused;
    }
    // The handle is never closed by the program and never inherited: the end of the process
    // closes it and the system deletes the file then.
    HANDLE handle = CreateFileW(wideIdentityPath, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return lockTaken;
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED) {
        // Access is refused too while the other run's handle, about to delete the file, is open.
        if (code == ERROR_SHARING_VIOLATION ||
            GetFileAttributesW(wideIdentityPath) != INVALID_FILE_ATTRIBUTES) {
            return lockBusy;
        }
    }
    *error = static_cast<int>(code);
    return lockRefused;
}

}  // namespace platform
