// The directory walk on POSIX, and the DOS names of the walked directory (name_view.h): the
// directory is read for them once per run, when the first walk or look-up meets it, and the names
// hold for the rest of the run. A walk delivers every regular, non-hidden entry under its DOS
// name, in the directory's own order. Entries read before a change this program made (a deletion,
// a program run) may be gone since; the kernel tells which names changed in the directory
// (inotify), so only those cost a look. Without inotify every such entry is looked at.
// Fixed storage, no heap, no exceptions, no messages.

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// Room for the walk's directory part and its wildcard.
constexpr std::size_t dirCapacity = 4096;
constexpr std::size_t wildcardCapacity = 64;

// The open walk (fd -1 when none), its directory as given and its DOS wildcard. Its buffer holds
// a directory of some 40,000 entries whole, so that the reading that makes the names and the
// walk after it read it once.
constexpr std::size_t walkBatchBytes = std::size_t{2} << 20;
unsigned char walkBatch[walkBatchBytes];
posix::DirReader walkDir = posix::dirReader(walkBatch, sizeof walkBatch);
char walkDirPath[dirCapacity];
char wildcard[wildcardCapacity];
// The walk's directory is the current one, so its bare names are the logic's bare names.
bool walkInCurrent = false;

// The latest delivered entry, so looking it up needs no look at the directory.
bool haveCurrent = false;
char currentDos[dosNameCapacity];
char currentReal[posix::nameCapacity];

// The directory the DOS names are of, and its inotify watch (-1: none, every stale entry is
// looked at).
struct NamedDirectory {
    bool valid;
    dev_t dev;
    ino_t ino;
    int watch;
};
NamedDirectory named{false, 0, 0, -1};
// A reader for the current directory when a look-up, not a walk, is the first to meet it.
unsigned char lookupBatch[32768];
posix::DirReader lookupDir = posix::dirReader(lookupBatch, sizeof lookupBatch);
// The current directory's change time at the latest look-up.
struct timespec lookupChange {};

// The kernel's reports of changes in the named directory.
int notifyFd = -1;
bool notifyTried = false;
unsigned long drainedMark = 0;  // directoryChanges() when the reports were last read
bool madeSinceNaming = false;   // a name has appeared in the directory since it was read
constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_DELETE_SELF | IN_ONLYDIR;

// Names changed since the walk read its current batch of entries: a Bloom filter (a false
// "maybe" costs one look), or everything when reports were lost.
constexpr std::size_t touchedBits = std::size_t{1} << 16;
unsigned char touched[touchedBits / 8];
bool touchedAny = false;
bool touchedAll = false;
unsigned long batchSeen = 0;  // walkDir.batches when touched was last cleared

void clearTouched() {
    if (touchedAny) std::memset(touched, 0, sizeof touched);
    touchedAny = false;
    touchedAll = false;
}

int notifier() {
    if (!notifyTried) {
        notifyTried = true;
        notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return notifyFd;
}

// Reads every report the kernel holds: changed names go into touched; the named directory
// itself deleted makes the names void, so the next walk reads the directory afresh.
void drainReports() {
    drainedMark = posix::directoryChanges();
    if (notifyFd < 0) return;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = read(notifyFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                touchedAll = true;
                madeSinceNaming = true;
            } else if (event->wd != named.watch) {
                continue;
            } else if ((event->mask & (IN_IGNORED | IN_DELETE_SELF)) != 0) {
                named.valid = false;
                touchedAll = true;
            } else if (event->len > 0) {
                posix::filterAdd(touched, touchedBits, posix::foldedNameHash(event->name));
                touchedAny = true;
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) madeSinceNaming = true;
            }
        }
    }
}

// The same entry, reached by two names.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when spelling names a regular file (through a link too).
bool regularAt(int dirFd, const char* spelling) {
    struct stat entry {};
    if (fstatat(dirFd, spelling, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISREG(entry.st_mode)) return true;
    if (!S_ISLNK(entry.st_mode)) return false;
    struct stat target {};
    return fstatat(dirFd, spelling, &target, 0) == 0 && S_ISREG(target.st_mode);
}

// The entry's type where the directory tells it, so directories and the like cost no look.
bool mayBeRegular(const posix::DirEntry& entry) {
    return entry.type == DT_REG || entry.type == DT_LNK || entry.type == DT_UNKNOWN;
}

// An entry that can be named: regular, not hidden. Entries of another type than a plain file
// are looked at.
bool nameable(const posix::DirReader& reader, const posix::DirEntry& entry) {
    if (entry.name[0] == '.' || !mayBeRegular(entry)) return false;
    return entry.type == DT_REG || regularAt(reader.fd, entry.name);
}

// One pass over the directory, handing every nameable entry to note; ends rewound.
int notePass(posix::DirReader* reader, void (*note)(const char*)) {
    posix::DirEntry entry{};
    int err = 0;
    while (posix::dirNext(reader, &entry, &err)) {
        if (nameable(*reader, entry)) note(entry.name);
    }
    return err != 0 ? err : posix::dirRewind(reader);
}

// Makes the DOS names those of the directory open in reader (path names it), reading it when
// they are of another directory or of none. The watch is set before the reading, so that no
// change after it goes unreported. 0, or the error number of the reading (then no names hold).
int nameDirectory(posix::DirReader* reader, const char* path) {
    struct stat dir {};
    if (fstat(reader->fd, &dir) != 0) return errno;
    if (notifier() >= 0) drainReports();
    int watch = notifyFd >= 0 ? inotify_add_watch(notifyFd, path, watchedEvents) : -1;
    if (named.valid && named.dev == dir.st_dev && named.ino == dir.st_ino && named.watch == watch) return 0;
    if (named.watch >= 0 && named.watch != watch) inotify_rm_watch(notifyFd, named.watch);
    named = NamedDirectory{false, dir.st_dev, dir.st_ino, watch};
    namesReset();
    int err = notePass(reader, namesNote);
    if (err != 0) return err;
    namesSettle();
    named.valid = true;
    madeSinceNaming = false;
    return 0;
}

}  // namespace

namespace posix {

const char* walkCurrentReal(const char* upper) {
    if (!haveCurrent || !walkInCurrent || std::strcmp(upper, currentDos) != 0) return nullptr;
    return currentReal;
}

bool namesOfCurrentDirectory() {
    struct stat current {};
    if (stat(".", &current) != 0) return false;
    // Reports say whether the named directory has gone; while the current directory's change
    // time stands still, nothing can have been reported.
    bool moved = current.st_ctim.tv_sec != lookupChange.tv_sec || current.st_ctim.tv_nsec != lookupChange.tv_nsec;
    lookupChange = current.st_ctim;
    if (moved && notifier() >= 0) drainReports();
    if (named.valid && named.dev == current.st_dev && named.ino == current.st_ino) return true;
    if (walkDir.fd >= 0 && !walkInCurrent) return false;
    if (dirOpen(&lookupDir, ".") != 0) return false;
    int err = nameDirectory(&lookupDir, ".");
    dirClose(&lookupDir);
    return err == 0;
}

}  // namespace posix

int walkStart(const char* pattern) {
    walkEnd();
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
    err = nameDirectory(&walkDir, walkDirPath);
    if (err != 0) {
        walkEnd();
        return err;
    }
    batchSeen = walkDir.batches;
    clearTouched();
    return 0;
}

bool walkNext(char* name, std::size_t capacity) {
    if (walkDir.fd < 0) return false;
    if (notifyFd >= 0 && drainedMark != posix::directoryChanges()) drainReports();
    posix::DirEntry entry{};
    int err = 0;
    while (posix::dirNext(&walkDir, &entry, &err)) {
        // Reports read before this batch are of changes it already shows. Those read now may be
        // of changes after it: they count, for names made by others too.
        if (walkDir.batches != batchSeen) {
            batchSeen = walkDir.batches;
            clearTouched();
            drainReports();
        }
        const char* real = entry.name;
        if (real[0] == '.' || !mayBeRegular(entry)) continue;
        bool look = entry.type != DT_REG;
        if (!entry.fresh && !look) {
            look = named.watch < 0 || touchedAll ||
                   (touchedAny && posix::filterHas(touched, touchedBits, posix::foldedNameHash(real)));
        }
        if (look && !regularAt(walkDir.fd, real)) continue;
        char dos[dosNameCapacity];
        bool known = named.watch >= 0 && !madeSinceNaming;
        if (!dosNameOf(real, known, dos) || !matchDosPattern(wildcard, dos)) continue;
        upperName(dos, name, capacity);
        std::strcpy(currentDos, dos);
        std::strcpy(currentReal, real);
        haveCurrent = true;
        return true;
    }
    return false;
}

void walkEnd() {
    posix::dirClose(&walkDir);
    haveCurrent = false;
}

bool walkSkippedNames() { return namesSkipped(); }

}  // namespace platform
