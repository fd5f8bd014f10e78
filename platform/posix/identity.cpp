// What makes a file the same file on POSIX, who may change a directory entry, and the lock on
// the directory a run works in. Results and error numbers only; no heap, no messages.

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

Moment momentOf(const struct timespec& t) { return static_cast<Moment>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

}  // namespace

int fileIdentity(const char* name, FileIdentity* identity) {
    *identity = FileIdentity{kindNone, 0, 0, 0, 0, 0};
    // The entry first, so that a missing name costs one look; a link is followed then.
    struct stat st {};
    if (lstat(name, &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    if (S_ISLNK(st.st_mode) && stat(name, &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return errno;
        // A dangling link is an entry all the same: something has the name.
        identity->kind = kindOther;
        return 0;
    }
    identity->kind = S_ISREG(st.st_mode) ? kindFile : (S_ISDIR(st.st_mode) ? kindDirectory : kindOther);
    identity->volume = static_cast<std::uint64_t>(st.st_dev);
    identity->file = static_cast<std::uint64_t>(st.st_ino);
    identity->size = static_cast<std::int64_t>(st.st_size);
    identity->lastWrite = momentOf(st.st_mtim);
    identity->changed = momentOf(st.st_ctim);
    return 0;
}

int entryGuard(const char* path, EntryGuard* guard) {
    *guard = EntryGuard{true, false, false, false, false, false};
    struct stat entry {};
    if (lstat(path, &entry) != 0) return errno;
    // The directory part, through the last '/'; "." for a bare name.
    char dir[pathCapacity];
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(dir, ".");
    } else {
        std::size_t length = static_cast<std::size_t>(slash - path);
        if (length == 0) length = 1;  // "/7plus": the root
        if (length >= sizeof dir) return ENAMETOOLONG;
        std::memcpy(dir, path, length);
        dir[length] = '\0';
    }
    struct stat holder {};
    if (stat(dir, &holder) != 0) return errno;
    const uid_t me = geteuid();
    guard->entryOwnedByUserOrRoot = entry.st_uid == me || entry.st_uid == 0;
    // A link's own mode bits mean nothing; what counts is who owns it.
    guard->entryWritableByOthers = !S_ISLNK(entry.st_mode) && (entry.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    guard->dirOwnedByUserOrRoot = holder.st_uid == me || holder.st_uid == 0;
    guard->dirWritableByOthers = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    guard->dirSticky = (holder.st_mode & S_ISVTX) != 0;
    return 0;
}

LockState directoryLock(const char* dir, int* error) {
    *error = 0;
    // The descriptor stays open to the end of the process, which gives the lock back, and is
    // closed for every program started (O_CLOEXEC), so no coder ever holds it.
    int fd = -1;
    do {
        fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        return lockRefused;
    }
    int done = -1;
    do {
        done = flock(fd, LOCK_EX | LOCK_NB);
    } while (done != 0 && errno == EINTR);
    if (done == 0) return lockTaken;
    *error = errno;
    close(fd);
    return *error == EWOULDBLOCK ? lockBusy : lockRefused;
}

}  // namespace platform
