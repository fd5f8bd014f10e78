// The word under which the decoder reaches a file. 7PLUS.EXE takes its command line in the ANSI
// code page, so a name that code page cannot carry goes to it as the
// volume's short name, or not at all. No heap, no messages.

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/coder_names.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

wchar_t wideLong[win32::wideCapacity];
wchar_t wideShort[win32::wideCapacity];
wchar_t widePart[win32::wideCapacity];
wchar_t wideShortPart[win32::wideCapacity];
char ansiScratch[win32::utf8Capacity];
char shortName[win32::utf8Capacity];

// True when the ANSI code page carries the text unchanged (no character made up or replaced).
bool ansiCarries(const wchar_t* text) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) return true;
    BOOL replaced = FALSE;
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, ansiScratch,
                                      static_cast<int>(sizeof ansiScratch), nullptr, &replaced);
    return n > 0 && !replaced;
}

// Where the extension's dot of the name's last part is (or its end).
std::size_t stemLength(const wchar_t* path) {
    const wchar_t* dot = std::wcsrchr(lastPart(path), L'.');
    return dot != nullptr ? static_cast<std::size_t>(dot - path) : std::wcslen(path);
}

// path with its extension made ".pNN" (NN the part number in hexadecimal) into out.
bool partPath(const wchar_t* path, int number, wchar_t* out) {
    const std::size_t stem = stemLength(path);
    if (stem + partExtensionCapacity > win32::wideCapacity) return false;
    std::wmemcpy(out, path, stem);
    partExtension(static_cast<unsigned>(number), true, out + stem);
    return true;
}

// The later parts of the set whose first part is wideLong, known by the short name wideShort:
// each part there is reached by the short base, and no short name leads elsewhere.
bool partsShareShortBase() {
    const std::size_t shortStem = stemLength(wideShort);
    for (int number = 2; number <= 0xff; number++) {
        if (!partPath(wideLong, number, widePart)) return false;
        const bool present = GetFileAttributesW(widePart) != INVALID_FILE_ATTRIBUTES;
        if (!present) {
            // The decoder looks for the part under the short base: no other file may be there.
            return partPath(wideShort, number, wideShortPart) &&
                   GetFileAttributesW(wideShortPart) == INVALID_FILE_ATTRIBUTES;
        }
        const DWORD length =
            GetShortPathNameW(widePart, wideShortPart, static_cast<DWORD>(win32::wideCapacity));
        if (length == 0 || length >= win32::wideCapacity) return false;
        if (stemLength(wideShortPart) != shortStem ||
            CompareStringOrdinal(wideShortPart, static_cast<int>(shortStem), wideShort,
                                 static_cast<int>(shortStem), TRUE) != CSTR_EQUAL) {
            return false;
        }
    }
    return true;
}

}  // namespace

int decoderSpelling(const char* real, bool wholeSet, char* out, std::size_t capacity) {
    const char* word = real;
    if (win32::toWide(real, wideLong, win32::wideCapacity) != 0) return ERROR_FILENAME_EXCED_RANGE;
    if (!ansiCarries(wideLong)) {
        const DWORD length = GetShortPathNameW(wideLong, wideShort, static_cast<DWORD>(win32::wideCapacity));
        if (length == 0 || length >= win32::wideCapacity || std::wcscmp(wideShort, wideLong) == 0 ||
            !ansiCarries(wideShort)) {
            return nameNotTaken;
        }
        if (wholeSet && !partsShareShortBase()) return nameNotTaken;
        if (win32::toUtf8(wideShort, shortName, sizeof shortName) != 0) return ERROR_FILENAME_EXCED_RANGE;
        word = shortName;
    }
    const std::size_t length = std::strlen(word);
    if (length + 1 > capacity) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(out, word, length + 1);
    return 0;
}

}  // namespace platform
