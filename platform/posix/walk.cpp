// The directory walk on POSIX: one walk at a time over one directory, delivering regular files
// with valid 8.3 names in upper case, in the directory's own order. Flat memory (no tables of
// names), no heap of ours, no exceptions, no messages.

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/dos_name.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// Room for the walk's directory part, its wildcard, and an 8.3 name.
constexpr std::size_t dirCapacity = 4096;
constexpr std::size_t wildcardCapacity = 64;
constexpr std::size_t dosNameCapacity = 13;  // "ABCDEFGH.IJK" and its zero

// The open walk (null when none), its directory as given and its DOS wildcard.
DIR* walkDir = nullptr;
char walkDirPath[dirCapacity];
char wildcard[wildcardCapacity];
// The walk's directory is the current one, so its bare names are the logic's bare names.
bool walkInCurrent = false;

// The latest delivered entry, so looking it up needs no scan.
bool haveCurrent = false;
char currentUpper[dosNameCapacity];
char currentReal[posix::nameCapacity];

// The same entry, reached by two names (or twice by one on a case-blind file system).
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when spelling names a regular file (through a link too); entry gets the entry itself.
bool regularAt(int dirFd, const char* spelling, struct stat* entry) {
    if (fstatat(dirFd, spelling, entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(entry->st_mode)) return true;
    if (!S_ISLNK(entry->st_mode)) return false;
    struct stat target {};
    return fstatat(dirFd, spelling, &target, 0) == 0 && S_ISREG(target.st_mode);
}

// An entry other than real's own (not the same one found again on a case-blind file system).
bool existsElsewhere(int dirFd, const char* spelling, const struct stat& real) {
    struct stat other {};
    return fstatat(dirFd, spelling, &other, AT_SYMLINK_NOFOLLOW) == 0 && !sameFile(other, real);
}

// Listed once per name, in the order a bare name is found: an all-upper name always; any other
// spelling only when neither its all-upper nor its all-lower spelling is another entry (of any
// kind: a directory FOO.COR hides a file foo.cor, as opening would). Two looks at most, no scan.
// Left over: two mixed spellings without either beside them, or hard links, are both listed.
bool listedUnderOtherSpelling(int dirFd, const char* real, const char* upper,
                              const struct stat& entry) {
    if (std::strcmp(real, upper) == 0) return false;
    if (existsElsewhere(dirFd, upper, entry)) return true;
    char lower[dosNameCapacity];
    std::size_t i = 0;
    for (; upper[i] != '\0'; i++) {
        char c = upper[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[i] = '\0';
    return std::strcmp(real, lower) != 0 && existsElsewhere(dirFd, lower, entry);
}

// The entry's type where the directory tells it, so directories and the like cost no look.
bool mayBeRegular(const struct dirent* entry) {
#ifdef DT_UNKNOWN
    return entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
#else
    (void)entry;
    return true;
#endif
}

}  // namespace

namespace posix {

const char* walkCurrentSpelling(const char* name) {
    if (!haveCurrent || std::strlen(name) >= dosNameCapacity) return nullptr;
    char upper[dosNameCapacity];
    upperName(name, upper, sizeof upper);
    return std::strcmp(upper, currentUpper) == 0 ? currentReal : nullptr;
}

}  // namespace posix

int walkStart(const char* pattern) {
    walkEnd();
    haveCurrent = false;
    const char* slash = std::strrchr(pattern, '/');
    const char* wild = slash != nullptr ? slash + 1 : pattern;
    std::size_t dirLength = static_cast<std::size_t>(wild - pattern);
    if (dirLength >= sizeof walkDirPath || std::strlen(wild) >= sizeof wildcard) {
        return ENAMETOOLONG;
    }
    if (dirLength == 0) {
        std::strcpy(walkDirPath, ".");
    } else {
        std::memcpy(walkDirPath, pattern, dirLength);
        walkDirPath[dirLength] = '\0';
    }
    std::strcpy(wildcard, wild);
    walkDir = opendir(walkDirPath);
    if (walkDir == nullptr) return errno;
    walkInCurrent = dirLength == 0;
    if (!walkInCurrent) {
        struct stat walked {};
        struct stat current {};
        walkInCurrent = fstat(dirfd(walkDir), &walked) == 0 && stat(".", &current) == 0 &&
                        sameFile(walked, current);
    }
    return 0;
}

bool walkNext(char* name, std::size_t capacity) {
    if (walkDir == nullptr) return false;
    int dirFd = dirfd(walkDir);
    while (struct dirent* entry = readdir(walkDir)) {
        const char* real = entry->d_name;
        if (real[0] == '.' || !isDosName(real)) continue;
        char upper[dosNameCapacity];
        upperName(real, upper, sizeof upper);
        if (!matchDosPattern(wildcard, upper) || !mayBeRegular(entry)) continue;
        // One look at every candidate: an entry deleted since the directory was read, or a
        // link that leads nowhere, is not delivered.
        struct stat own {};
        if (!regularAt(dirFd, real, &own)) continue;
        if (listedUnderOtherSpelling(dirFd, real, upper, own)) continue;
        upperName(upper, name, capacity);
        std::strcpy(currentUpper, upper);
        std::strcpy(currentReal, real);
        haveCurrent = walkInCurrent;
        return true;
    }
    return false;
}

void walkEnd() {
    if (walkDir != nullptr) closedir(walkDir);
    walkDir = nullptr;
}

}  // namespace platform
