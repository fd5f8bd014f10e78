// Names on POSIX: the separators, the current directory, and finding a bare name regardless of
// case, for looking at and deleting files. Paths with '/' are used exactly as given.
// No heap, no exceptions, no messages: results and error numbers only.

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
posix::DirReader scanDir{-1, {}, 0, 0, 0};

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when the last scan's filter still describes the directory and says name is not in it.
bool knownAbsent(const struct stat& dir, const char* name) {
    return scanned.valid && scanned.dev == dir.st_dev && scanned.ino == dir.st_ino &&
           sameTime(scanned.mtime, dir.st_mtim) && sameTime(scanned.ctime, dir.st_ctim) && !posix::filterHas(scanned.bits, filterBits, posix::foldedNameHash(name));
}

// The case-insensitive match of name in the current directory that comes first in byte order,
// so the answer does not hang on the directory's own order. False when there is none.
bool scanForSpelling(const char* name, char* out) {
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
    posix::DirEntry entry{};
    int err = 0;
    while (posix::dirNext(&scanDir, &entry, &err)) {
        if (quiet) posix::filterAdd(scanned.bits, filterBits, posix::foldedNameHash(entry.name));
        if (!sameIgnoringCase(entry.name, name)) continue;
        if (!found || std::strcmp(entry.name, out) < 0) {
            std::strcpy(out, entry.name);
            found = true;
        }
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

}  // namespace

namespace posix {

const char* resolveName(const char* name, char* out) {
    std::size_t length = std::strlen(name);
    if (length == 0 || length >= nameCapacity || std::strchr(name, '/') != nullptr) return name;
    // The walk's entry is found under the spelling the walk listed it by, which is the one a
    // look-up finds first: no look at all while nothing has changed since it was listed.
    bool fresh = false;
    const char* current = walkCurrentSpelling(name, &fresh);
    if (current != nullptr && fresh) {
        std::strcpy(out, current);
        return out;
    }
    if (nameExistsAt(AT_FDCWD, name)) return name;
    if (foldedCopy(name, out, false) && nameExistsAt(AT_FDCWD, out)) return out;
    if (foldedCopy(name, out, true) && nameExistsAt(AT_FDCWD, out)) return out;
    if (current != nullptr && nameExistsAt(AT_FDCWD, current)) {
        std::strcpy(out, current);
        return out;
    }
    return scanForSpelling(name, out) ? out : name;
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
    if (stat(real, &st) != 0) return FileInfo{kindNone, false};
    return infoOf(real, st);
}

int fileDelete(const char* name) {
    char spelling[posix::nameCapacity];
    const char* real = posix::resolveName(name, spelling);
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
