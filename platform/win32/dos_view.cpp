// The DOS view of the names of a directory: which DOS name a real file is listed under, and
// which real file a DOS name stands for. Here, a real name that is a valid 8.3 name is listed
// as its upper-case form and every other file is not listed; a DOS name stands for the file
// whose own (long) name folds to it, never for one that the volume's short name would reach.
// No heap, no exceptions, no messages.

#include <windows.h>

#include <cstring>

#include "platform/common/dos_name.h"
#include "platform/win32/win32_internal.h"

namespace platform::win32 {

namespace {

wchar_t wideDos[dosNameCapacity];
WIN32_FIND_DATAW found;
char foundName[nameCapacity];

}  // namespace

int dosViewBegin(const char*) { return 0; }

bool dosNameOf(const char* real, char* dos) {
    if (!isDosName(real)) return false;
    upperName(real, dos, dosNameCapacity);
    return true;
}

bool realNameOf(const char* dos, char* real) {
    if (!isDosName(dos) || toWide(dos, wideDos, dosNameCapacity) != 0) return false;
    // An 8.3 name holds no wildcard, so the search finds this one name; regardless of case, and
    // also through a short name, which the check below turns away.
    HANDLE search = FindFirstFileExW(wideDos, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    if (toUtf8(found.cFileName, foundName, sizeof foundName) != 0) return false;
    char listed[dosNameCapacity];
    char asked[dosNameCapacity];
    upperName(dos, asked, sizeof asked);
    if (!dosNameOf(foundName, listed) || std::strcmp(listed, asked) != 0) return false;
    std::strcpy(real, foundName);
    return true;
}

}  // namespace platform::win32
