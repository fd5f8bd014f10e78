// The program's own files on POSIX: the folder that holds its memory (made where it is missing),
// and files written beside their place, pushed to the disk and renamed into it. Results and
// error numbers only; no heap, no exceptions, no messages.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr char folderName[] = "/zwirbelhut";
constexpr char homeTail[] = "/.local/state";

// Appends text at *length; false when it does not fit in capacity bytes with its zero.
bool append(char* out, std::size_t capacity, std::size_t* length, const char* text) {
    const std::size_t more = std::strlen(text);
    if (*length + more + 1 > capacity) return false;
    std::memcpy(out + *length, text, more + 1);
    *length += more;
    return true;
}

// The directory of this path, made for this user alone where it is missing. 0, or the error
// number of mkdir; ENOTDIR where something else has the name.
int makeDirectory(const char* path) {
    if (mkdir(path, 0700) == 0) return 0;
    const int err = errno;
    // A directory that is there already is the one wanted, whatever mkdir said of it (a
    // read-only file system, say, or a parent this user may not write).
    struct stat st {};
    if (stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    return err;
}

}  // namespace

int stateFolder(char* out, std::size_t capacity) {
    if (capacity == 0) return ENAMETOOLONG;
    out[0] = '\0';
    std::size_t length = 0;
    const char* xdg = envValue("XDG_STATE_HOME");
    const char* home = envValue("HOME");
    bool fits = true;
    if (xdg != nullptr && xdg[0] == '/') {
        fits = append(out, capacity, &length, xdg);
    } else if (home != nullptr && home[0] != '\0') {
        fits = append(out, capacity, &length, home);
        while (fits && length > 0 && out[length - 1] == '/') out[--length] = '\0';
        fits = fits && append(out, capacity, &length, homeTail);
    } else {
        return errorNotFound();
    }
    while (fits && length > 0 && out[length - 1] == '/') out[--length] = '\0';
    if (!fits || !append(out, capacity, &length, folderName)) {
        out[0] = '\0';
        return ENAMETOOLONG;
    }
    // Every folder on the way, the root's own part left out.
    for (std::size_t at = 1; at <= length; at++) {
        if (at < length && out[at] != '/') continue;
        const char kept = out[at];
        out[at] = '\0';
        const int err = makeDirectory(out);
        out[at] = kept;
        if (err != 0) return err;
    }
    return 0;
}

int fileCreate(const char* path, std::intptr_t* handle) {
    int fd = -1;
    do {
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    *handle = fd;
    return 0;
}

int fileWrite(std::intptr_t handle, const void* data, std::size_t length) {
    const auto* at = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const ssize_t done = write(static_cast<int>(handle), at, length);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A disk that takes nothing more is full.
        if (done == 0) return ENOSPC;
        at += done;
        length -= static_cast<std::size_t>(done);
    }
    return 0;
}

int fileCommit(std::intptr_t handle) {
    while (fsync(static_cast<int>(handle)) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int fileReplace(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : errno; }

}  // namespace platform
