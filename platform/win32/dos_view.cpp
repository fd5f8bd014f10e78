// The DOS view of the names of a directory on Windows: which DOS name a real file is listed
// under, and which real file a DOS name stands for. The names are the program's own
// (platform/common/name_view.h), never the volume's short names: the directory is read for them
// once per run, when the first walk or look-up meets it, and they hold for the rest of the run.
// The directory is held open meanwhile, so that no other directory can take its identity, and
// the system reports names made or deleted in it since the reading. Asking the system for a
// directory's identity is slow (a volume query), so a directory reached by the path that
// reached the named one is taken as that one: a directory cannot go while it is the current
// one, and the program never changes its current directory. No heap, no exceptions, no
// messages.

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"
#include "platform/win32/win32_internal.h"

namespace platform::win32 {

namespace {

constexpr DWORD passedOver = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM;

// A directory as the system knows it, whatever path reaches it.
struct Identity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

// The directory the names are of (dir INVALID_HANDLE_VALUE: none).
struct NamedDirectory {
    HANDLE dir;                    // held open while its names hold
    HANDLE changes;                // set once a name in it is made or deleted; INVALID_HANDLE_VALUE: unknown
    Identity identity;
    unsigned long programChanges;  // directoryChanges() at the reading
    bool changed;                  // a name may have been made since the reading
};
NamedDirectory named{INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, {0, 0, 0}, 0, false};
// A walk is open; the names are those of its directory.
bool walkOpen = false;

char pathScratch[pathCapacity + 2];
wchar_t widePathScratch[wideCapacity];
wchar_t fullPath[wideCapacity];
wchar_t namedPath[wideCapacity];  // the full path that last reached the named directory
wchar_t wideDos[dosNameCapacity];
WIN32_FIND_DATAW entry;
char entryName[nameCapacity];

// dir with tail appended, as the W functions take it. 0 or an error code.
int wideIn(const char* dir, const char* tail) {
    const std::size_t dirLength = std::strlen(dir);
    const std::size_t tailLength = std::strlen(tail);
    if (dirLength + tailLength + 1 > sizeof pathScratch) return ERROR_FILENAME_EXCED_RANGE;
    std::memcpy(pathScratch, dir, dirLength);
    std::memcpy(pathScratch + dirLength, tail, tailLength + 1);
    return widePath(pathScratch, widePathScratch, wideCapacity);
}

// Opens the directory dir names ("" the current one, "A:" a drive's current one, or a path
// that ends in a separator), for its identity. INVALID_HANDLE_VALUE with the error code in *err.
HANDLE openDirectory(const char* dir, Identity* identity, int* err) {
    *err = wideIn(dir, ".");
    if (*err != 0) return INVALID_HANDLE_VALUE;
    HANDLE handle = CreateFileW(widePathScratch, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *err = static_cast<int>(GetLastError());
        return handle;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        *err = static_cast<int>(GetLastError());
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        *err = ERROR_DIRECTORY;
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    *identity = Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return handle;
}

bool isNamed(const Identity& id) {
    return named.dir != INVALID_HANDLE_VALUE && named.identity.volume == id.volume &&
           named.identity.indexHigh == id.indexHigh && named.identity.indexLow == id.indexLow;
}

// The full path of the directory dir names into fullPath. 0 or an error code.
int fullPathOf(const char* dir) {
    int err = wideIn(dir, ".");
    if (err != 0) return err;
    DWORD length = GetFullPathNameW(widePathScratch, static_cast<DWORD>(wideCapacity), fullPath, nullptr);
    if (length == 0) return static_cast<int>(GetLastError());
    return length < wideCapacity ? 0 : ERROR_FILENAME_EXCED_RANGE;
}

void forgetDirectory() {
    if (named.changes != INVALID_HANDLE_VALUE) FindCloseChangeNotification(named.changes);
    if (named.dir != INVALID_HANDLE_VALUE) CloseHandle(named.dir);
    named = NamedDirectory{INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, {0, 0, 0}, 0, false};
    namedPath[0] = L'\0';
}

// Hands every listed entry of dir (its bare name) to visit, in the directory's order, until
// visit says to stop. 0, or the error code of the reading.
template <typename Visit>
int forEachListed(const char* dir, Visit visit) {
    int err = wideIn(dir, "*");
    if (err != 0) return err;
    HANDLE search = FindFirstFileExW(widePathScratch, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(code);
    }
    bool more = true;
    do {
        // A name that is no valid UTF-16 cannot be named to the decoder; it is passed over.
        if (listedKind(entry.dwFileAttributes) && toUtf8(entry.cFileName, entryName, sizeof entryName) == 0) {
            more = visit(static_cast<const char*>(entryName));
        }
    } while (more && FindNextFileW(search, &entry));
    DWORD code = more ? GetLastError() : ERROR_NO_MORE_FILES;
    FindClose(search);
    return code == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(code);
}

int notePass(const char* dir, void (*note)(const char*)) {
    return forEachListed(dir, [note](const char* real) {
        note(real);
        return true;
    });
}

// Makes the names those of dir, held open as handle (which it owns from here), reading it.
// The report of changes is asked for before the reading, so that no change after it goes
// unseen. 0, or the error code of the reading (then the names are of no directory).
int readNames(const char* dir, HANDLE handle, const Identity& identity) {
    forgetDirectory();
    named.dir = handle;
    named.identity = identity;
    named.programChanges = directoryChanges();
    int err = wideIn(dir, ".");
    if (err == 0) named.changes = FindFirstChangeNotificationW(widePathScratch, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    // Windows finds a name regardless of case, and so does the decoder: "Foo.P01" and "FOO.P02"
    // are parts of one set.
    namesFoldBases(true);
    namesReset();
    if (err == 0) err = notePass(dir, namesNote);
    if (err != 0) {
        forgetDirectory();
        return err;
    }
    namesSettle();
    return 0;
}

// Makes the names those of dir, reading it when they are of another directory or of none and
// mayRead. 0; ERROR_FILE_NOT_FOUND when they are of another directory and may not be read; or
// the error code of the look at dir or of its reading.
int nameDirectory(const char* dir, bool mayRead) {
    int err = fullPathOf(dir);
    if (err != 0) return err;
    if (named.dir != INVALID_HANDLE_VALUE && std::wcscmp(fullPath, namedPath) == 0) return 0;
    Identity identity{};
    HANDLE handle = openDirectory(dir, &identity, &err);
    if (handle == INVALID_HANDLE_VALUE) return err;
    if (isNamed(identity)) {
        CloseHandle(handle);
    } else if (!mayRead) {
        CloseHandle(handle);
        return ERROR_FILE_NOT_FOUND;
    } else {
        err = readNames(dir, handle, identity);
        if (err != 0) return err;
    }
    std::wcscpy(namedPath, fullPath);
    return 0;
}

// True when the names are those of the current directory, reading it when they are not yet,
// unless a walk of another directory is open.
bool namesOfCurrentDirectory() { return nameDirectory("", !walkOpen) == 0; }

// True while no name can have been made in the named directory since it was read, as far as
// the program knows without asking the system: it has not changed the directory itself (a
// decoder run makes files) and no report of a change has been seen.
bool noneMadeByProgram() {
    if (!named.changed && named.programChanges != directoryChanges()) named.changed = true;
    return !named.changed;
}

// The same, asking the system whether it has reported a change (a look that costs more than
// reading an entry, so it is made only for an entry about to be listed).
bool noneMadeAtAll() {
    if (noneMadeByProgram() && named.changes != INVALID_HANDLE_VALUE &&
        WaitForSingleObject(named.changes, 0) == WAIT_TIMEOUT) {
        return true;
    }
    named.changed = true;
    return false;
}

// True when real is the DOS name upper spelt in any case.
bool spelledAs(const char* real, const char* upper) {
    if (std::strlen(real) != std::strlen(upper)) return false;
    char folded[dosNameCapacity];
    upperName(real, folded, sizeof folded);
    return std::strcmp(folded, upper) == 0;
}

bool copyName(const char* name, char* out) {
    const std::size_t length = std::strlen(name);
    if (length >= nameCapacity) return false;
    std::memcpy(out, name, length + 1);
    return true;
}

}  // namespace

bool listedKind(unsigned long attributes) { return (attributes & passedOver) == 0; }

int dosViewBegin(const char* dir) {
    walkOpen = false;
    int err = nameDirectory(dir, true);
    walkOpen = err == 0;
    return err;
}

void dosViewEnd() { walkOpen = false; }

bool listedName(const char* real, const char* wildcard, char* dos) {
    // A file that was there at the reading needs no look at its spellings; a file made since
    // may need one. Which of the two it is matters only when it is listed: then the system is
    // asked whether any file has been made.
    const bool known = isDosName(real) && noneMadeByProgram();
    if (!platform::dosNameOf(real, known, dos) || !matchDosPattern(wildcard, dos)) return false;
    if (!known || noneMadeAtAll()) return true;
    return platform::dosNameOf(real, false, dos) && matchDosPattern(wildcard, dos);
}

bool realNameOf(const char* dos, char* real) {
    if (!isDosName(dos)) return false;
    char upper[dosNameCapacity];
    upperName(dos, upper, sizeof upper);
    const bool current = namesOfCurrentDirectory();
    if (current) {
        if (const char* aliased = aliasedName(upper)) return copyName(aliased, real);
    }
    // The file whose own name the DOS name is, found regardless of case. The search also finds a
    // file through the volume's short name; such a file is turned away.
    if (toWide(upper, wideDos, dosNameCapacity) != 0) return false;
    HANDLE search = FindFirstFileExW(wideDos, FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    if (toUtf8(entry.cFileName, entryName, sizeof entryName) != 0 || !spelledAs(entryName, upper)) return false;
    // A directory or a hidden file is never listed; it is found by its own name, so that its
    // kind can be told.
    if (!current || !listedKind(entry.dwFileAttributes) || holdsName(entryName, upper)) {
        return copyName(entryName, real);
    }
    // Another spelling holds the name: only a folder that tells case apart has two.
    bool found = false;
    forEachListed("", [&](const char* name) {
        found = spelledAs(name, upper) && holdsName(name, upper) && copyName(name, real);
        return !found;
    });
    return found;
}

}  // namespace platform::win32
