// The directory walk on Windows: one walk at a time over one directory, listed with "*" by
// FindFirstFileExW and each entry's DOS name (see dos_view.cpp) matched against the walk's
// wildcard, never the system's own matching (which also matches the volume's short names).
// Every regular file is delivered once, under the DOS name it has for the whole run; no
// directories, devices, hidden or system files. Entries come in the
// directory's own order, and the walk goes on while files are deleted or created: the system
// may hand out entries read ahead, so once this program has changed a directory (deleted a file,
// run the decoder) each later entry is looked at again before it is delivered. No heap, no
// exceptions, no messages.

#include <windows.h>

#include <cstring>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

constexpr std::size_t wildcardCapacity = 64;

HANDLE search = INVALID_HANDLE_VALUE;
bool firstPending = false;  // the entry FindFirstFileExW gave is not delivered yet
WIN32_FIND_DATAW entry;
char wildcard[wildcardCapacity];
char walkDir[pathCapacity];
wchar_t wideAll[win32::wideCapacity];
char entryName[win32::nameCapacity];

unsigned long changes = 0;
unsigned long changesAtStart = 0;  // when the walk's listing was begun
std::size_t walkDirLength = 0;
char entryPath[pathCapacity];
wchar_t wideEntry[win32::wideCapacity];

// The entry is still there, and still a file to list.
bool stillListed(const char* real) {
    const std::size_t length = std::strlen(real);
    if (walkDirLength + length + 1 > sizeof entryPath) return false;
    std::memcpy(entryPath, walkDir, walkDirLength);
    std::memcpy(entryPath + walkDirLength, real, length + 1);
    if (win32::widePath(entryPath, wideEntry, win32::wideCapacity) != 0) return false;
    const DWORD attributes = GetFileAttributesW(wideEntry);
    return attributes != INVALID_FILE_ATTRIBUTES && win32::listedKind(attributes);
}

}  // namespace

namespace win32 {

unsigned long directoryChanges() { return changes; }
void noteDirectoryChange() { changes++; }

}  // namespace win32

int walkStart(const char* pattern) {
    walkEnd();
    // The directory part runs through the last '\', '/' or ':' ("C:\HAM\*.COR", "A:*.P01").
    const char* wild = pattern;
    for (const char* p = pattern; *p != '\0'; p++) {
        if (*p == '\\' || *p == '/' || *p == ':') wild = p + 1;
    }
    const std::size_t dirLength = static_cast<std::size_t>(wild - pattern);
    if (dirLength + 2 > sizeof walkDir || std::strlen(wild) >= sizeof wildcard) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(walkDir, pattern, dirLength);
    walkDir[dirLength] = '*';
    walkDir[dirLength + 1] = '\0';
    std::strcpy(wildcard, wild);
    int err = win32::widePath(walkDir, wideAll, win32::wideCapacity);
    walkDir[dirLength] = '\0';
    walkDirLength = dirLength;
    changesAtStart = changes;
    if (err == 0) err = win32::dosViewBegin(walkDir);
    if (err != 0) return err;
    search = FindFirstFileExW(wideAll, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        // An empty directory is no error: it has nothing to list.
        if (code == ERROR_FILE_NOT_FOUND) return 0;
        win32::dosViewEnd();
        return static_cast<int>(code);
    }
    firstPending = true;
    return 0;
}

bool walkNext(char* name, std::size_t capacity) {
    while (search != INVALID_HANDLE_VALUE) {
        if (!firstPending && !FindNextFileW(search, &entry)) {
            walkEnd();
            return false;
        }
        firstPending = false;
        if (!win32::listedKind(entry.dwFileAttributes)) continue;
        if (win32::toUtf8(entry.cFileName, entryName, sizeof entryName) != 0) continue;
        char dos[dosNameCapacity];
        if (!win32::listedName(entryName, wildcard, dos)) continue;
        if (changes != changesAtStart && !stillListed(entryName)) continue;
        upperName(dos, name, capacity);
        return true;
    }
    return false;
}

void walkEnd() {
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    search = INVALID_HANDLE_VALUE;
    firstPending = false;
    win32::dosViewEnd();
}

bool walkSkippedNames() { return namesSkipped(); }

}  // namespace platform
