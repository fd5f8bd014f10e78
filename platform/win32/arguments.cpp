// The word under which the decoder reads a file. 7PLUS.EXE takes its command line in the ANSI
// code page and spells the name it is given anew from its own directory search, so only a name
// that code page carries reaches it; another goes through a link (links.cpp). No heap, no
// messages.

#include <windows.h>

#include <cstring>

#include "platform/coder_names.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

wchar_t wideName[win32::wideCapacity];
char ansiScratch[win32::utf8Capacity];

// True when the ANSI code page carries the text unchanged (no character made up or replaced).
bool ansiCarries(const wchar_t* text) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) return true;
    BOOL replaced = FALSE;
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, ansiScratch,
                                      static_cast<int>(sizeof ansiScratch), nullptr, &replaced);
    return n > 0 && !replaced;
}

}  // namespace

int decoderSpelling(const char* real, char* out, std::size_t capacity) {
    if (win32::toWide(real, wideName, win32::wideCapacity) != 0) return ERROR_FILENAME_EXCED_RANGE;
    if (!ansiCarries(wideName)) return nameNotTaken;
    const std::size_t length = std::strlen(real);
    if (length + 1 > capacity) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(out, real, length + 1);
    return 0;
}

}  // namespace platform
