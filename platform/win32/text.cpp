// Text between the program's UTF-8 and the system's UTF-16, and paths as the W functions take
// them. Fixed buffers only; no heap, no exceptions, no messages.

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/win32/win32_internal.h"

namespace platform::win32 {

namespace {

// Paths this long or longer get the "\\?\" form (the old limit less room for an 8.3 name).
constexpr std::size_t shortPathLimit = MAX_PATH - 12;

// The full form of a long path, before its prefix is put in front.
wchar_t fullScratch[wideCapacity];

}  // namespace

int toWide(const char* text, wchar_t* out, std::size_t capacity) {
    if (capacity == 0) return ERROR_FILENAME_EXCED_RANGE;
    if (text[0] == '\0') {
        out[0] = L'\0';
        return 0;
    }
    const int room = capacity > wideCapacity ? static_cast<int>(wideCapacity) : static_cast<int>(capacity);
    int got = MultiByteToWideChar(CP_UTF8, 0, text, -1, out, room);
    return got > 0 ? 0 : ERROR_FILENAME_EXCED_RANGE;
}

int toUtf8(const wchar_t* text, char* out, std::size_t capacity) {
    if (capacity == 0) return ERROR_INSUFFICIENT_BUFFER;
    if (text[0] == L'\0') {
        out[0] = '\0';
        return 0;
    }
    const int room = capacity > utf8Capacity ? static_cast<int>(utf8Capacity) : static_cast<int>(capacity);
    int got = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, room, nullptr, nullptr);
    return got > 0 ? 0 : ERROR_INSUFFICIENT_BUFFER;
}

int widePath(const char* path, wchar_t* out, std::size_t capacity) {
    int err = toWide(path, out, capacity);
    if (err != 0) return err;
    const std::size_t length = std::wcslen(out);
    if (length < shortPathLimit || std::wcsncmp(out, L"\\\\?\\", 4) == 0) return 0;
    DWORD full = GetFullPathNameW(out, static_cast<DWORD>(wideCapacity), fullScratch, nullptr);
    if (full == 0) return static_cast<int>(GetLastError());
    if (full >= wideCapacity) return ERROR_FILENAME_EXCED_RANGE;
    const wchar_t* prefix = nullptr;
    const wchar_t* rest = fullScratch;
    if (fullScratch[0] != L'\0' && fullScratch[1] == L':' && fullScratch[2] == L'\\') {
        prefix = L"\\\\?\\";
    } else if (fullScratch[0] == L'\\' && fullScratch[1] == L'\\' && fullScratch[2] != L'?' &&
               fullScratch[2] != L'.') {
        prefix = L"\\\\?\\UNC\\";
        rest = fullScratch + 2;
    } else {
        return 0;  // a device or an already prefixed form: the system takes it as it is
    }
    const std::size_t prefixLength = std::wcslen(prefix);
    const std::size_t restLength = std::wcslen(rest);
    if (prefixLength + restLength + 1 > capacity) return ERROR_FILENAME_EXCED_RANGE;
    std::memmove(out + prefixLength, rest, (restLength + 1) * sizeof(wchar_t));
    std::memcpy(out, prefix, prefixLength * sizeof(wchar_t));
    return 0;
}

bool isBareName(const char* name) { return name[0] != '\0' && std::strpbrk(name, "\\/:") == nullptr; }

}  // namespace platform::win32
