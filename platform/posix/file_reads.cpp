// Reading a file on POSIX: a regular file opened without blocking, its last-write time, its
// bytes, its close. The text-file rules over them are platform/common/'s. No heap, no
// exceptions, no messages.

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

int fileOpenRead(const char* name, std::intptr_t* handle, Moment* lastWrite) {
    int fd = -1;
    do {
        // O_NONBLOCK: a FIFO without a writer or a device must not hold the program up; a
        // regular file reads as ever.
        fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat st {};
    int err = fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err != 0) {
        close(fd);
        return err;
    }
    *handle = fd;
    *lastWrite = static_cast<Moment>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return 0;
}

int fileRead(std::intptr_t handle, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    for (;;) {
        ssize_t done = read(static_cast<int>(handle), buffer, capacity);
        if (done >= 0) {
            *got = static_cast<std::size_t>(done);
            return 0;
        }
        // A file that would block (one of the kernel's, opened without blocking) has nothing
        // more to give now: its text ends here.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            *got = 0;
            return 0;
        }
        if (errno != EINTR) return errno;
    }
}

// Not retried on EINTR: the descriptor is gone either way on Linux.
int fileClose(std::intptr_t handle) { return close(static_cast<int>(handle)) == 0 ? 0 : errno; }

}  // namespace platform
