// What makes a file the same file on POSIX, deleting the file that was judged and no other, who
// may change a directory entry (and the file a link of it reaches), and the lock on the directory
// a run works in. Results and error numbers only; no heap, no messages.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

Moment momentOf(const struct timespec& t) { return static_cast<Moment>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

// The private names this process has given files so far, so that it never asks for one twice.
unsigned long privateNames = 0;

// Whether a text snprintf wrote (its answer) fitted in capacity bytes.
bool fits(int written, std::size_t capacity) {
    return written >= 0 && static_cast<std::size_t>(written) < capacity;
}

// A name of this program's own in the directory of name (its part through the last '/'), hidden
// and never given before: ".zwirb-del-PID-N". False when it does not fit.
bool privateName(const char* name, char* out, std::size_t capacity) {
    const char* slash = std::strrchr(name, '/');
    const int dirLength = slash != nullptr ? static_cast<int>(slash - name) + 1 : 0;
    return fits(std::snprintf(out, capacity, "%.*s.zwirb-del-%lu-%lu", dirLength, name,
                              static_cast<unsigned long>(getpid()), ++privateNames),
                capacity);
}

// Copies text into out (capacity bytes) where it fits; "" where not.
void give(const char* text, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    const std::size_t length = std::strlen(text);
    if (length >= capacity) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, text, length + 1);
}

// Puts the file under its private name held back under name. Where another file has taken the
// name meanwhile, it goes under name + ".zwirb-kept" where that is free, or stays under held; that
// name then into kept. 0 (also when set aside), or the error number of a rename that failed (then
// kept names held).
int putBack(const char* held, const char* name, char* kept, std::size_t capacity) {
    if (renameat2(AT_FDCWD, held, AT_FDCWD, name, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EEXIST) {
        const int err = errno;
        give(held, kept, capacity);
        return err;
    }
    char visible[pathCapacity];
    if (fits(std::snprintf(visible, sizeof visible, "%s.zwirb-kept", name), sizeof visible) &&
        renameat2(AT_FDCWD, held, AT_FDCWD, visible, RENAME_NOREPLACE) == 0) {
        give(visible, kept, capacity);
    } else {
        give(held, kept, capacity);
    }
    return 0;
}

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

int fileRemoveIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity) {
    *removed = false;
    give("", kept, capacity);
    // What stands under the name must be the noted file, unchanged, and not protected (fileRemove).
    FileIdentity now{};
    int err = fileIdentity(name, &now);
    if (err != 0 || !sameFileUnchanged(now, noted)) return err;
    struct stat entry {};
    if (lstat(name, &entry) == 0 && !S_ISLNK(entry.st_mode) &&
        faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    // Then the file itself is taken away from the name, to a name of this program's own that no
    // other program uses; what is held there is judged, and goes or comes back.
    char held[pathCapacity];
    for (int tries = 0;; tries++) {
        if (!privateName(name, held, sizeof held)) return ENAMETOOLONG;
        if (renameat2(AT_FDCWD, name, AT_FDCWD, held, RENAME_NOREPLACE) == 0) break;
        err = errno;
        if (err == EEXIST && tries < 16) continue;
        if (err == ENOENT) return 0;
        if (err != ENOSYS && err != EINVAL) return err;
        // A file system without such renames: the look at the name above has to do.
        err = fileRemove(name);
        *removed = err == 0;
        return err;
    }
    // The rename has moved the change time on; the rest tells the file.
    FileIdentity holding{};
    err = fileIdentity(held, &holding);
    FileIdentity judged = noted;
    judged.changed = 0;
    if (err == 0 && sameFileUnchanged(holding, judged)) {
        err = fileRemove(held);
        if (err == 0) {
            *removed = true;
            return 0;
        }
    }
    const int back = putBack(held, name, kept, capacity);
    return err != 0 ? err : back;
}

namespace {

// Who may change the entry of path (st its own look, a link not followed) and its directory.
// 0 or the error number of the directory's look.
int guardOf(const char* path, const struct stat& st, Guarded* guarded) {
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
    guarded->ownedByUserOrRoot = st.st_uid == me || st.st_uid == 0;
    // A link's own mode bits mean nothing; what counts is who owns it.
    guarded->writableByOthers = !S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    guarded->dirOwnedByUserOrRoot = holder.st_uid == me || holder.st_uid == 0;
    guarded->dirWritableByOthers = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    guarded->dirSticky = (holder.st_mode & S_ISVTX) != 0;
    return 0;
}

}  // namespace

int entryGuard(const char* path, EntryGuard* guard) {
    *guard = EntryGuard{true, Guarded{}, false, Guarded{}};
    struct stat entry {};
    if (lstat(path, &entry) != 0) return errno;
    int err = guardOf(path, entry, &guard->entry);
    if (err != 0 || !S_ISLNK(entry.st_mode)) return err;
    // The file that would run: opened with every link followed, its path as the system resolved
    // it, so no link on the way is judged in place of it.
    guard->link = true;
    int fd = -1;
    do { fd = open(path, O_PATH | O_CLOEXEC); } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat target {};
    char self[48];
    char resolved[pathCapacity];
    ssize_t length = -1;
    err = fstat(fd, &target) != 0 ? errno : 0;
    if (err == 0 && fits(std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd), sizeof self)) {
        length = readlink(self, resolved, sizeof resolved);
        if (length < 0) err = errno;
    }
    close(fd);
    if (err != 0) return err;
    if (length <= 0 || resolved[0] != '/') return ENOENT;
    if (static_cast<std::size_t>(length) >= sizeof resolved) return ENAMETOOLONG;
    resolved[length] = '\0';
    return guardOf(resolved, target, &guard->target);
}

LockState directoryLock(const char* dir, int* error) {
    *error = 0;
    // The descriptor stays open to the end of the process, which gives the lock back, and is
    // closed for every program started (O_CLOEXEC), so no coder ever holds it.
    int fd = -1;
    do { fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC); } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = errno;
        return lockRefused;
    }
    int done = -1;
    do { done = flock(fd, LOCK_EX | LOCK_NB); } while (done != 0 && errno == EINTR);
    if (done == 0) return lockTaken;
    *error = errno;
    close(fd);
    return *error == EWOULDBLOCK ? lockBusy : lockRefused;
}

}  // namespace platform
