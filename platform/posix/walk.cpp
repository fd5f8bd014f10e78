// The directory walk on POSIX: one walk at a time over one directory, delivering regular files
// with valid 8.3 names in upper case, in the directory's own order. A first pass over the
// directory notes, in fixed-size Bloom filters, which upper-case names stand for more than one
// entry, so that only those few cost a look for their other spellings; an entry read after the
// latest change this program made is taken as the directory typed it, without a look.
// Flat memory (no tables of names), no heap, no exceptions, no messages.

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

// The open walk (fd -1 when none), its directory as given and its DOS wildcard.
posix::DirReader walkDir{-1, {}, 0, 0, 0};
char walkDirPath[dirCapacity];
char wildcard[wildcardCapacity];
// The walk's directory is the current one, so its bare names are the logic's bare names.
bool walkInCurrent = false;

// The latest delivered entry, so looking it up needs no scan.
bool haveCurrent = false;
char currentUpper[dosNameCapacity];
char currentReal[posix::nameCapacity];
unsigned long currentMark = 0;  // directoryChanges() when it was delivered

// Upper-case names seen once and seen more than once in the first pass. False positives only
// cost a look; a name that is in no filter certainly stands for one entry.
constexpr std::size_t seenBits = std::size_t{1} << 21;
constexpr std::size_t twiceBits = std::size_t{1} << 19;
unsigned char seenOnce[seenBits / 8];
unsigned char seenTwice[twiceBits / 8];
// directoryChanges() at the first pass: a change since may have added a second spelling.
unsigned long passMark = 0;

// The first pass: which upper-case names more than one entry of the directory stands for.
int notePossibleDuplicates() {
    std::memset(seenOnce, 0, sizeof seenOnce);
    std::memset(seenTwice, 0, sizeof seenTwice);
    passMark = posix::directoryChanges();
    posix::DirEntry entry{};
    int err = 0;
    while (posix::dirNext(&walkDir, &entry, &err)) {
        if (entry.name[0] == '.' || !isDosName(entry.name)) continue;
        unsigned long long h = posix::foldedNameHash(entry.name);
        if (posix::filterAdd(seenOnce, seenBits, h)) posix::filterAdd(seenTwice, twiceBits, h);
    }
    return err != 0 ? err : posix::dirRewind(&walkDir);
}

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
bool mayBeRegular(const posix::DirEntry& entry) {
    return entry.type == DT_REG || entry.type == DT_LNK || entry.type == DT_UNKNOWN;
}

// A regular file to deliver: taken as typed when read since the program's latest change,
// else looked at, so an entry deleted meanwhile or a link leading nowhere is left out.
bool deliverable(int dirFd, const posix::DirEntry& entry, struct stat* own, bool* looked) {
    *looked = !(entry.fresh && entry.type == DT_REG);
    return !*looked || regularAt(dirFd, entry.name, own);
}

}  // namespace

namespace posix {

const char* walkCurrentSpelling(const char* name, bool* fresh) {
    *fresh = false;
    if (!haveCurrent || std::strlen(name) >= dosNameCapacity) return nullptr;
    char upper[dosNameCapacity];
    upperName(name, upper, sizeof upper);
    if (std::strcmp(upper, currentUpper) != 0) return nullptr;
    *fresh = currentMark == posix::directoryChanges();
    return currentReal;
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
    int err = posix::dirOpen(&walkDir, walkDirPath);
    if (err != 0) return err;
    walkInCurrent = dirLength == 0;
    if (!walkInCurrent) {
        struct stat walked {};
        struct stat current {};
        walkInCurrent = fstat(walkDir.fd, &walked) == 0 && stat(".", &current) == 0 &&
                        sameFile(walked, current);
    }
    err = notePossibleDuplicates();
    if (err != 0) walkEnd();
    return err;
}

bool walkNext(char* name, std::size_t capacity) {
    posix::DirEntry entry{};
    int err = 0;
    while (posix::dirNext(&walkDir, &entry, &err)) {
        const char* real = entry.name;
        if (real[0] == '.' || !isDosName(real)) continue;
        char upper[dosNameCapacity];
        upperName(real, upper, sizeof upper);
        if (!matchDosPattern(wildcard, upper) || !mayBeRegular(entry)) continue;
        struct stat own {};
        bool looked = false;
        if (!deliverable(walkDir.fd, entry, &own, &looked)) continue;
        bool maybeTwice = std::strcmp(real, upper) != 0 &&
                          (passMark != posix::directoryChanges() || posix::filterHas(seenTwice, twiceBits, posix::foldedNameHash(upper)));
        if (maybeTwice) {
            if (!looked && !regularAt(walkDir.fd, real, &own)) continue;
            if (listedUnderOtherSpelling(walkDir.fd, real, upper, own)) continue;
        }
        upperName(upper, name, capacity);
        std::strcpy(currentUpper, upper);
        std::strcpy(currentReal, real);
        currentMark = posix::directoryChanges();
        haveCurrent = walkInCurrent;
        return true;
    }
    return false;
}

void walkEnd() {
    posix::dirClose(&walkDir);
    haveCurrent = false;
}

bool walkSkippedNames() { return false; }

}  // namespace platform
