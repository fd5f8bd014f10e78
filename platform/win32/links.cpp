// Second names for the decoder on Windows: hard links of the program's own form ("ZWIRB$00.p01")
// beside files whose names 7PLUS.EXE cannot read, noted until they are removed, removed at every
// end, and the sweep of the links a killed run left. W functions only; no heap, no exceptions,
// no messages: results and Win32 error codes.
//
// The form: "ZWIRB$", two hexadecimal digits, then nothing or a dot and one to three characters.
// A link is removed only through a handle that holds the file it was made for, and never while it
// is that file's only name. The table of links is shared with the console's close handler, which
// runs on a thread of its own; a lock keeps the two apart.

#include <windows.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

constexpr wchar_t formPrefix[] = L"ZWIRB$";
constexpr std::size_t prefixLength = 6;
// "ZWIRB$00.p01" and its zero.
constexpr std::size_t linkNameCapacity = 13;
// A set's 255 parts and its correction file, with room to spare.
constexpr std::size_t maxLinks = 272;

struct NotedLink {
    wchar_t name[linkNameCapacity];
    DWORD volume;  // the file it was made for
    DWORD indexHigh;
    DWORD indexLow;
};
NotedLink noted[maxLinks];
std::size_t notedCount = 0;
// Set at the end of the program: a link made after it would outlive the run, so none is.
bool ending = false;
SRWLOCK notedLock = SRWLOCK_INIT;

wchar_t wideExisting[win32::wideCapacity];
wchar_t wideLink[linkNameCapacity];
wchar_t wideFound[MAX_PATH];

bool isHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// The name has the links' form.
bool hasLinkForm(const wchar_t* name) {
    if (CompareStringOrdinal(name, static_cast<int>(prefixLength), formPrefix, static_cast<int>(prefixLength),
                             TRUE) != CSTR_EQUAL) {
        return false;
    }
    const wchar_t* p = name + prefixLength;
    if (!isHexDigit(p[0]) || !isHexDigit(p[1])) return false;
    p += 2;
    if (*p == L'\0') return true;
    if (*p != L'.') return false;
    std::size_t length = 0;
    for (p++; *p != L'\0'; p++, length++) {
        if (*p == L'.' || *p <= L' ' || *p > L'~') return false;
    }
    return length >= 1 && length <= 3;
}

// Opens the entry of the bare name to judge it and perhaps delete it through the handle.
HANDLE openToJudge(const wchar_t* name) {
    return CreateFileW(name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Deletes the name held by the handle; a read-only file is writable for that moment, since a
// hard link shares its attributes with the file's other name, which keeps them.
DWORD deleteHeld(HANDLE handle, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        basic.FileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) return GetLastError();
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    DWORD err = 0;
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
        err = GetLastError();
    if (readOnly) {
        basic.FileAttributes = attributes;
        SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
    }
    return err;
}

// Removes one noted link while it still names its file and that file has another name. 0 also
// when the name is gone or holds another file now.
DWORD removeNoted(const NotedLink& link) {
    HANDLE handle = openToJudge(link.name);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : code;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD err = 0;
    if (!GetFileInformationByHandle(handle, &info)) {
        err = GetLastError();
    } else if (info.dwVolumeSerialNumber != link.volume || info.nFileIndexHigh != link.indexHigh ||
               info.nFileIndexLow != link.indexLow) {
        err = 0;
    } else if (info.nNumberOfLinks < 2) {
        // The other name is gone: this is the file's last name now, and it stays.
        err = ERROR_FILE_EXISTS;
    } else {
        err = deleteHeld(handle, info.dwFileAttributes);
    }
    CloseHandle(handle);
    return err;
}

// Removes the noted links; the first that stays gives its name (when asked) and error code.
// Finally, no link is made after it.
DWORD removeAllNoted(char* stays, std::size_t capacity, bool finally) {
    AcquireSRWLockExclusive(&notedLock);
    ending = ending || finally;
    DWORD first = 0;
    for (std::size_t i = 0; i < notedCount; i++) {
        const DWORD err = removeNoted(noted[i]);
        if (err != 0 && first == 0) {
            first = err;
            if (capacity > 0 && win32::toUtf8(noted[i].name, stays, capacity) != 0) stays[0] = '\0';
        }
    }
    notedCount = 0;
    ReleaseSRWLockExclusive(&notedLock);
    return first;
}

// Appends the UTF-8 form of name, ended by a zero, to the list at *length; false when it does not
// fit with the list's closing zero.
bool appendName(const wchar_t* name, char* list, std::size_t capacity, std::size_t* length) {
    char utf8[4 * MAX_PATH];
    if (win32::toUtf8(name, utf8, sizeof utf8) != 0) return false;
    const std::size_t size = std::strlen(utf8) + 1;
    if (*length + size + 1 > capacity) return false;
    std::memcpy(list + *length, utf8, size);
    *length += size;
    return true;
}

}  // namespace

namespace win32 {

void dropLinks() { removeAllNoted(nullptr, 0, true); }

}  // namespace win32

int linkBaseFree(char* base, std::size_t capacity) {
    static const char hex[] = "0123456789ABCDEF";
    if (capacity < linkNameCapacity - 4) return ERROR_INSUFFICIENT_BUFFER;
    wchar_t pattern[prefixLength + 4];
    std::memcpy(pattern, formPrefix, prefixLength * sizeof(wchar_t));
    pattern[prefixLength + 2] = L'*';
    pattern[prefixLength + 3] = L'\0';
    for (int number = 0; number < 256; number++) {
        pattern[prefixLength] = static_cast<wchar_t>(hex[number >> 4]);
        pattern[prefixLength + 1] = static_cast<wchar_t>(hex[number & 15]);
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileExW(pattern, FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            continue;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES) return static_cast<int>(code);
        for (std::size_t i = 0; i < prefixLength + 2; i++) base[i] = static_cast<char>(pattern[i]);
        base[prefixLength + 2] = '\0';
        return 0;
    }
    return ERROR_FILE_NOT_FOUND;
}

int linkMake(const char* existing, const char* link) {
    if (!win32::isBareName(existing) || !win32::isBareName(link)) return ERROR_INVALID_NAME;
    int err = win32::toWide(existing, wideExisting, win32::wideCapacity);
    if (err == 0) err = win32::toWide(link, wideLink, linkNameCapacity);
    if (err != 0) return err;
    if (!hasLinkForm(wideLink)) return ERROR_INVALID_NAME;
    if (!CreateHardLinkW(wideLink, wideExisting, nullptr)) return static_cast<int>(GetLastError());
    win32::ownChangeMade();
    HANDLE handle = CreateFileW(
        wideLink, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD code = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) code = GetLastError();
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    AcquireSRWLockExclusive(&notedLock);
    if (code == 0 && ending) code = ERROR_OPERATION_ABORTED;
    if (code == 0 && notedCount >= maxLinks) code = ERROR_TOO_MANY_LINKS;
    if (code == 0) {
        NotedLink& noting = noted[notedCount++];
        std::memcpy(noting.name, wideLink, sizeof noting.name);
        noting.volume = info.dwVolumeSerialNumber;
        noting.indexHigh = info.nFileIndexHigh;
        noting.indexLow = info.nFileIndexLow;
    }
    ReleaseSRWLockExclusive(&notedLock);
    if (code != 0) {
        // A link that cannot be noted would outlive the run: it goes at once.
        NotedLink fresh{};
        std::memcpy(fresh.name, wideLink, sizeof fresh.name);
        fresh.volume = info.dwVolumeSerialNumber;
        fresh.indexHigh = info.nFileIndexHigh;
        fresh.indexLow = info.nFileIndexLow;
        removeNoted(fresh);
        return static_cast<int>(code);
    }
    return 0;
}

int linksRemove(char* stays, std::size_t capacity) {
    if (capacity > 0) stays[0] = '\0';
    return static_cast<int>(removeAllNoted(stays, capacity, false));
}

int linksSweep(char* left, std::size_t capacity) {
    if (capacity > 0) left[0] = '\0';
    std::size_t length = 0;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW(L"ZWIRB$*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(code);
    }
    DWORD err = 0;
    bool removed = false;
    do {
        // The search also matches through the volume's short names: only the name itself counts.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !hasLinkForm(data.cFileName)) continue;
        std::memcpy(wideFound, data.cFileName, sizeof wideFound);
        HANDLE handle = openToJudge(wideFound);
        if (handle == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool looked = GetFileInformationByHandle(handle, &info) != 0;
        // A link that cannot go now stays for a later sweep.
        if (looked && info.nNumberOfLinks > 1 && deleteHeld(handle, info.dwFileAttributes) == 0)
            removed = true;
        CloseHandle(handle);
        if (looked && info.nNumberOfLinks == 1 && capacity > 0)
            appendName(wideFound, left, capacity, &length);
    } while (FindNextFileW(search, &data));
    const DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) err = code;
    FindClose(search);
    if (capacity > 0) left[length] = '\0';
    if (removed) win32::ownChangeMade();
    return static_cast<int>(err);
}

}  // namespace platform
