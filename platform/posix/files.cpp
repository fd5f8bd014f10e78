// Directories on POSIX: listings read in batches with getdents64 into the caller's buffer, one
// look at an exact name, deleting, inotify's report that a directory changed, and whether the
// file system lets it see every change. The rules over these are platform/common/'s. Linux only;
// no heap, no exceptions, no messages.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/path_parts.h"

namespace platform {

namespace {

// The kernel's record of one entry in a getdents64 batch.
struct KernelEntry {
    unsigned long long ino;
    long long off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

// A listing's place in its batch, kept at the start of the caller's buffer; the batch after it.
struct Batch {
    std::size_t length;
    std::size_t pos;
    bool ended;
};
constexpr std::size_t batchAt = (sizeof(Batch) + 7) / 8 * 8;
// The most one read asks for: larger reads cost ext4 more per entry, not less.
constexpr std::size_t largestRead = std::size_t{256} << 10;

// A link, or an entry of a file system that does not tell, is of a kind the listing cannot tell.
FileKind kindOfType(unsigned char type) {
    if (type == DT_LNK || type == DT_UNKNOWN) return kindUnknown;
    return type == DT_REG ? kindFile : (type == DT_DIR ? kindDirectory : kindOther);
}

// inotify's reports on the watched directory (-1: none, every answer is "maybe").
int notifyFd = -1;
bool notifyTried = false;
int watch = -1;
int seen = watchNames;
constexpr std::uint32_t watchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// Reads every report the kernel holds into seen.
void drain() {
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = read(notifyFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read that fails may have lost reports: names may have changed.
        if (got < 0 && errno != EAGAIN && seen == watchQuiet) seen = watchNames;
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // An overflow loses reports, never says the directory went.
            if (event->wd != watch && (event->mask & IN_Q_OVERFLOW) == 0) continue;
            if ((event->mask & (IN_IGNORED | IN_DELETE_SELF)) != 0) {
                seen = watchGone;
            } else if (seen == watchQuiet) {
                seen = watchNames;
            }
        }
    }
}

}  // namespace

int listOpen(Listing* list, const char* dir) {
    list->handle = -1;
    if (list->capacity < batchAt + 4096) return EINVAL;
    *reinterpret_cast<Batch*>(list->buffer) = Batch{0, 0, false};
    int fd = -1;
    do {
        fd = open(dir[0] == '\0' ? "." : dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    list->handle = fd;
    return fd < 0 ? errno : 0;
}

bool listNext(Listing* list, ListEntry* entry, int* err) {
    *err = 0;
    if (list->handle < 0) return false;
    Batch& batch = *reinterpret_cast<Batch*>(list->buffer);
    unsigned char* records = list->buffer + batchAt;
    for (;;) {
        if (batch.pos >= batch.length) {
            if (batch.ended) return false;
            const std::size_t room = std::min(list->capacity - batchAt, largestRead);
            const long got = syscall(SYS_getdents64, static_cast<int>(list->handle), records, room);
            if (got < 0) *err = errno;
            if (got <= 0) {
                batch.ended = true;
                return false;
            }
            batch = Batch{static_cast<std::size_t>(got), 0, false};
        }
        const unsigned char* at = records + batch.pos;
        unsigned short reclen = 0;
        std::memcpy(&reclen, at + offsetof(KernelEntry, reclen), sizeof reclen);
        batch.pos += reclen;
        const char* name = reinterpret_cast<const char*>(at + offsetof(KernelEntry, name));
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        *entry = ListEntry{name, kindOfType(at[offsetof(KernelEntry, type)]), name[0] == '.'};
        return true;
    }
}

void listClose(Listing* list) {
    if (list->handle >= 0) close(static_cast<int>(list->handle));
    list->handle = -1;
}

// The look of fileIdentity (identity.cpp), which follows a link as a look does.
int entryLook(const char* name, EntryLook* look, char* spelling, std::size_t capacity) {
    const char* last = lastPart(name);
    if (std::strlen(last) >= capacity) return ENAMETOOLONG;
    FileIdentity id{};
    const int err = fileIdentity(name, &id);
    *look = EntryLook{id.kind, last[0] == '.'};
    std::strcpy(spelling, last);
    return err;
}

int fileRemove(const char* name) {
    // As rm has it: a file this user may not write is protected (for root only an immutable one,
    // which the test reports with EPERM). A symbolic link itself is never tested.
    struct stat st {};
    if (lstat(name, &st) == 0 && !S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    return unlink(name) == 0 ? 0 : errno;
}

void watchStart(const char* dir) {
    if (!notifyTried) {
        notifyTried = true;
        notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    seen = watchNames;
    if (notifyFd < 0) return;
    if (watch >= 0) inotify_rm_watch(notifyFd, watch);
    drain();
    watch = inotify_add_watch(notifyFd, dir[0] == '\0' ? "." : dir, watchedEvents);
    seen = watch < 0 ? watchNames : watchQuiet;
}

int watchReport() {
    if (watch >= 0 && seen != watchGone) drain();
    return seen;
}

// The file systems whose every change passes through this kernel: ext2/3/4, xfs, btrfs, f2fs,
// tmpfs, vfat, exfat, ntfs3 (the magic numbers of statfs). NFS, SMB, 9p, FUSE and overlay are
// changed where inotify never looks: another host, a daemon, a layer below.
bool watchSeesAll() {
    constexpr unsigned long seeing[] = {0xEF53,     0x58465342, 0x9123683E, 0xF2F52010,
                                        0x01021994, 0x4D44,     0x2011BAB0, 0x7366746E};
    struct statfs fs {};
    if (statfs(".", &fs) != 0) return false;
    for (unsigned long type : seeing) {
        if (static_cast<unsigned long>(fs.f_type) == type) return true;
    }
    return false;
}

namespace posix {

void watchEnd() {
    if (watch >= 0) inotify_rm_watch(notifyFd, watch);
    watch = -1;
    seen = watchNames;
}

}  // namespace posix

}  // namespace platform
