// Names on POSIX: the separators, the current directory, and finding the file a bare name stands
// for, for looking at and deleting files: a listed (DOS) name is the one file listed under it
// (platform/common/name_view.h), any other bare name is found regardless of case. Paths with '/'
// are used exactly as given. No heap, no exceptions, no messages: results and error numbers only.

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// ASCII case folding, the only folding DOS names need.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Copies name with its ASCII letters folded; true when the copy differs from name.
bool foldedCopy(const char* name, char* out, bool toUpper) {
    bool differs = false;
    std::size_t i = 0;
    for (; name[i] != '\0'; i++) {
        out[i] = toUpper ? upperChar(name[i]) : lowerChar(name[i]);
        differs = differs || out[i] != name[i];
    }
    out[i] = '\0';
    return differs;
}

// The name exists in exactly this spelling (a dangling symbolic link counts: it can be deleted).
bool nameExistsAt(int dirFd, const char* name) {
    struct stat st {};
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Equal but for the case of ASCII letters.
bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (upperChar(*a) != upperChar(*b)) return false;
    }
    return *a == *b;
}

// What the last scan saw of the current directory: a Bloom filter of its names folded to upper
// case, so that a name found in no spelling (a part file that is missing, looked up once per
// correction file) costs no further scan while the directory stays as it was. The filter is
// trusted only when the directory had been left alone for a while before that scan, because a
// directory's change time moves in coarse steps. Fixed size, however big the directory.
constexpr std::size_t filterBits = std::size_t{1} << 22;
constexpr long quietSeconds = 2;

struct ScanMemory {
    unsigned char bits[filterBits / 8];
    bool valid;
    dev_t dev;
    ino_t ino;
    struct timespec mtime;
    struct timespec ctime;
};
ScanMemory scanned;
unsigned char scanBatch[32768];
posix::DirReader scanDir = posix::dirReader(scanBatch, sizeof scanBatch);

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when the last scan's filter still describes the directory and says name is not in it.
bool knownAbsent(const struct stat& dir, const char* name) {
    return scanned.valid && scanned.dev == dir.st_dev && scanned.ino == dir.st_ino &&
           sameTime(scanned.mtime, dir.st_mtim) && sameTime(scanned.ctime, dir.st_ctim) && !posix::filterHas(scanned.bits, filterBits, posix::foldedNameHash(name));
}

// A case-insensitive match of name in the current directory. With listed null: the match that
// comes first in byte order, so the answer does not hang on the directory's own order. With
// listed (an upper-case DOS name): the regular file listed under it, else an entry of another
// kind (a directory, say) so that its kind can be told. False when there is none.
bool scanForSpelling(const char* name, const char* listed, char* out) {
    struct stat before {};
    bool known = stat(".", &before) == 0;
    if (known && knownAbsent(before, name)) return false;
    if (posix::dirOpen(&scanDir, ".") != 0) return false;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    bool quiet = known && before.st_mtim.tv_sec + quietSeconds <= now.tv_sec &&
                 before.st_ctim.tv_sec + quietSeconds <= now.tv_sec;
    scanned.valid = false;
    if (quiet) std::memset(scanned.bits, 0, sizeof scanned.bits);
    bool found = false;
    bool holder = false;
    posix::DirEntry entry{};
    int err = 0;
    while (posix::dirNext(&scanDir, &entry, &err)) {
        if (quiet) posix::filterAdd(scanned.bits, filterBits, posix::foldedNameHash(entry.name));
        if (holder || !sameIgnoringCase(entry.name, name)) continue;
        if (listed != nullptr) {
            struct stat st {};
            if (stat(entry.name, &st) == 0 && S_ISREG(st.st_mode)) {
                if (!holdsName(entry.name, listed)) continue;
                holder = true;
            } else if (found) {
                continue;
            }
        } else if (found && std::strcmp(entry.name, out) >= 0) {
            continue;
        }
        std::strcpy(out, entry.name);
        found = true;
    }
    posix::dirClose(&scanDir);
    // A scan cut short by a read error proves nothing about the names it did not reach.
    if (err != 0) quiet = false;
    struct stat after {};
    if (quiet && stat(".", &after) == 0 && sameTime(after.st_mtim, before.st_mtim) &&
        sameTime(after.st_ctim, before.st_ctim)) {
        scanned.valid = true;
        scanned.dev = after.st_dev;
        scanned.ino = after.st_ino;
        scanned.mtime = after.st_mtim;
        scanned.ctime = after.st_ctim;
    }
    return found;
}

bool hasLowerCase(const char* name) {
    for (; *name != '\0'; name++) {
        if (*name >= 'a' && *name <= 'z') return true;
    }
    return false;
}

// What a spelling names: 2 a regular file (through a link too), 1 an entry of another kind
// (a dangling link counts: it can be deleted), 0 nothing.
int spellingKind(const char* spelling) {
    struct stat st {};
    if (fstatat(AT_FDCWD, spelling, &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (S_ISLNK(st.st_mode) && stat(spelling, &st) != 0) return 1;
    return S_ISREG(st.st_mode) ? 2 : 1;
}

// The file listed under the 8.3 name (upper, its upper-case form): an alias's file, else the
// regular file that holds the name, tried in upper case, in lower case, then by a scan. An entry
// of another kind in one of these spellings when no regular file holds it. Null for none.
const char* listedFile(const char* name, const char* upper, char* out) {
    if (const char* real = aliasedName(upper)) {
        std::strcpy(out, real);
        return out;
    }
    if (hasLowerCase(name) && spellingKind(name) == 2) return name;
    const char* other = nullptr;
    char lower[dosNameCapacity];
    foldedCopy(upper, lower, false);
    const char* const spellings[2] = {upper, lower};
    for (const char* spelling : spellings) {
        int kind = spellingKind(spelling);
        if (kind == 2 && holdsName(spelling, upper)) {
            std::strcpy(out, spelling);
            return out;
        }
        if (kind == 1 && other == nullptr) other = spelling;
    }
    // A mixed spelling is found only by a scan, which also finds an entry of another kind.
    if (scanForSpelling(name, upper, out)) return out;
    if (other == nullptr) return nullptr;
    std::strcpy(out, other);
    return out;
}

}  // namespace

namespace posix {

const char* resolveName(const char* name, char* out) {
    std::size_t length = std::strlen(name);
    if (length == 0 || length >= nameCapacity || std::strchr(name, '/') != nullptr) return name;
    if (isDosName(name)) {
        char upper[dosNameCapacity];
        upperName(name, upper, sizeof upper);
        // The walk's entry, under the name the walk delivered it by: no look at all.
        if (const char* current = walkCurrentReal(upper)) {
            std::strcpy(out, current);
            return out;
        }
        if (namesOfCurrentDirectory()) return listedFile(name, upper, out);
    }
    if (nameExistsAt(AT_FDCWD, name)) return name;
    if (foldedCopy(name, out, false) && nameExistsAt(AT_FDCWD, out)) return out;
    if (foldedCopy(name, out, true) && nameExistsAt(AT_FDCWD, out)) return out;
    return scanForSpelling(name, nullptr, out) ? out : name;
}

}  // namespace posix

char dirSeparator() { return '/'; }
char listSeparator() { return ':'; }
const char* decoderFileName() { return "7plus"; }
const char* commandName() { return "zwirb"; }

int currentDirectory(char* buffer, std::size_t capacity) {
    if (capacity == 0) return ERANGE;
    if (getcwd(buffer, capacity) != nullptr) return 0;
    if (errno != ERANGE && errno != ENAMETOOLONG) return errno;
    buffer[0] = '\0';
    return 0;
}

namespace {

FileInfo infoOf(const char* real, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return FileInfo{kindDirectory, false};
    if (!S_ISREG(st.st_mode)) return FileInfo{kindOther, false};
    // access() says yes to root for any file; an execute bit must be there as well.
    bool executable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
                      faccessat(AT_FDCWD, real, X_OK, AT_EACCESS) == 0;
    return FileInfo{kindFile, executable};
}

}  // namespace

FileInfo fileInfo(const char* path) {
    char spelling[posix::nameCapacity];
    const char* real = posix::resolveName(path, spelling);
    struct stat st {};
    if (real == nullptr || stat(real, &st) != 0) return FileInfo{kindNone, false};
    return infoOf(real, st);
}

int fileDelete(const char* name) {
    char spelling[posix::nameCapacity];
    const char* real = posix::resolveName(name, spelling);
    if (real == nullptr) return ENOENT;
    // As rm has it: a file this user may not write is protected (for root only an immutable one,
    // which the test reports with EPERM). A symbolic link itself is never tested.
    struct stat st {};
    if (lstat(real, &st) == 0 && !S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, real, W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    posix::noteDirectoryChange();
    return unlink(real) == 0 ? 0 : errno;
}

FileInfo programInfo(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return FileInfo{kindNone, false};
    return infoOf(path, st);
}

}  // namespace platform
