// Directories on Windows: listings by FindFirstFileExW, one look at an exact name, the system's
// report of names made or deleted in a directory, and whether the volume lets it see every
// change. The rules over these are platform/common/'s. No heap, no exceptions, no messages.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"
#include "platform/path_parts.h"

namespace platform {

namespace {

// What a listing keeps in the caller's buffer: the latest entry and its name in UTF-8; whether
// the entry the search began with is still to come, and whether the search has ended.
struct ListState {
    WIN32_FIND_DATAW entry;
    char name[win32::nameCapacity];
    bool pending;
    bool ended;
};

ListState* stateOf(Listing* list) { return reinterpret_cast<ListState*>(list->buffer); }

constexpr DWORD hiddenAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

FileKind kindOfAttributes(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kindDirectory;
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return kindOther;
    return kindFile;
}

wchar_t wideLook[win32::wideCapacity];
wchar_t wideOpen[win32::wideCapacity];
char pathScratch[pathCapacity + 2];
WIN32_FIND_DATAW looked;

HANDLE watchHandle = INVALID_HANDLE_VALUE;
int seen = watchNames;
constexpr std::size_t earlierWatchCount = 4;
HANDLE earlierWatches[earlierWatchCount] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                                            INVALID_HANDLE_VALUE};
std::size_t nextEarlier = 0;
// Asking the system is a call to Wine's server there, dearer than reading an entry, and a walk
// asks per entry. Another program's change may be reported a moment late, so a quiet answer
// holds for a millisecond (this program's own changes are reported at once all the same).
LARGE_INTEGER askedAt{};
LONGLONG askEvery = 0;

// dir followed by tail, as a wide path into wide (wideCapacity characters); 0 or an error code.
int wideInDir(const char* dir, const char* tail, wchar_t* wide) {
    const std::size_t length = std::strlen(dir);
    if (length + std::strlen(tail) + 1 > sizeof pathScratch) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(pathScratch, dir, length);
    std::strcpy(pathScratch + length, tail);
    return win32::widePath(pathScratch, wide, win32::wideCapacity);
}

}  // namespace

int listOpen(Listing* list, const char* dir) {
    list->handle = -1;
    if (list->capacity < sizeof(ListState)) return ERROR_INSUFFICIENT_BUFFER;
    const int err = wideInDir(dir, "*", wideOpen);
    if (err != 0) return err;
    ListState* state = stateOf(list);
    HANDLE handle = FindFirstFileExW(wideOpen, FindExInfoBasic, &state->entry, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    state->pending = handle != INVALID_HANDLE_VALUE;
    state->ended = !state->pending;
    if (handle != INVALID_HANDLE_VALUE) {
        list->handle = reinterpret_cast<std::intptr_t>(handle);
        return 0;
    }
    // An empty directory is no error: it has nothing to list.
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return static_cast<int>(code);
    list->handle = 0;
    return 0;
}

bool listNext(Listing* list, ListEntry* entry, int* err) {
    *err = 0;
    ListState* state = stateOf(list);
    while (list->handle > 0 && !state->ended) {
        if (!state->pending && !FindNextFileW(reinterpret_cast<HANDLE>(list->handle), &state->entry)) {
            const DWORD code = GetLastError();
            state->ended = true;
            if (code != ERROR_NO_MORE_FILES) *err = static_cast<int>(code);
            return false;
        }
        state->pending = false;
        const wchar_t* name = state->entry.cFileName;
        if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
        // A name that is no valid UTF-16 cannot be named to the decoder; it is passed over.
        if (win32::toUtf8(name, state->name, sizeof state->name) != 0) continue;
        const DWORD attributes = state->entry.dwFileAttributes;
        *entry = ListEntry{state->name, kindOfAttributes(attributes), (attributes & hiddenAttributes) != 0};
        return true;
    }
    return false;
}

void listClose(Listing* list) {
    if (list->handle > 0) FindClose(reinterpret_cast<HANDLE>(list->handle));
    list->handle = -1;
}

int entryLook(const char* name, EntryLook* look, char* spelling, std::size_t capacity) {
    *look = EntryLook{kindNone, false};
    int err = win32::widePath(name, wideLook, win32::wideCapacity);
    if (err != 0) return err;
    // The system also finds a file through the volume's short name; such a match is none.
    HANDLE handle = FindFirstFileExW(wideLook, FindExInfoBasic, &looked, FindExSearchNameMatch, nullptr, 0);
    if (handle == INVALID_HANDLE_VALUE) return win32::failureUnlessAbsent();
    FindClose(handle);
    if (CompareStringOrdinal(lastPart(wideLook), -1, looked.cFileName, -1, TRUE) != CSTR_EQUAL) return 0;
    err = win32::toUtf8(looked.cFileName, spelling, capacity);
    if (err != 0) return err;
    look->kind = kindOfAttributes(looked.dwFileAttributes);
    look->hidden = (looked.dwFileAttributes & hiddenAttributes) != 0;
    return 0;
}

void watchStart(const char* dir) {
    // Taking a watch off makes Wine's server take its watch off the directory, which costs Linux
    // some milliseconds; so the watches of the last few directories stay set until more are
    // needed (or the program ends), and a run that turns from one directory to another pays
    // nothing for it. Only the latest watch is ever asked.
    if (watchHandle != INVALID_HANDLE_VALUE) {
        HANDLE& oldest = earlierWatches[nextEarlier];
        if (oldest != INVALID_HANDLE_VALUE) FindCloseChangeNotification(oldest);
        oldest = watchHandle;
        nextEarlier = (nextEarlier + 1) % earlierWatchCount;
    }
    watchHandle = INVALID_HANDLE_VALUE;
    seen = watchNames;
    askedAt.QuadPart = 0;
    if (wideInDir(dir, ".", wideLook) != 0) return;
    watchHandle = FindFirstChangeNotificationW(wideLook, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    if (watchHandle != INVALID_HANDLE_VALUE) seen = watchQuiet;
}

namespace win32 {
void ownChangeMade() { seen = watchNames; }
}  // namespace win32

int watchReport() {
    if (seen != watchQuiet) return seen;
    if (askEvery == 0) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        askEvery = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
    }
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    if (askedAt.QuadPart != 0 && now.QuadPart - askedAt.QuadPart < askEvery) return seen;
    if (WaitForSingleObject(watchHandle, 0) != WAIT_TIMEOUT) {
        seen = watchNames;
    } else {
        askedAt = now;
    }
    return seen;
}

// A local fixed disk: every change of it passes through this system. A network share, a
// removable or an optical drive may be changed elsewhere.
bool watchSeesAll() { return GetDriveTypeW(nullptr) == DRIVE_FIXED; }

}  // namespace platform
