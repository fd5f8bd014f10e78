// Text files on POSIX: a few open at once in backend-owned slots, each read through the shared
// line reader, and their last-write times. Opening is never fatal; every failure is an error
// number. No heap, no exceptions, no messages.

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/line_reader.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// Text files open at once; a further open gets EMFILE.
constexpr int slotCount = 4;

// One open text file: its descriptor and the bytes read ahead of the logic.
struct Slot {
    bool used;
    int fd;
    Moment lastWrite;  // taken when it was opened, in nanoseconds
    std::uint64_t limit;  // bytes the file is read to at most; 0 none
    std::uint64_t given;  // bytes read so far
    LineReader reader;
};
Slot slots[slotCount];

// The line reader's refill: read(2) on the slot's descriptor, source pointing at the slot, never
// past its limit.
int refillFromFd(void* source, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    Slot* slot = static_cast<Slot*>(source);
    if (slot->limit != 0) {
        const std::uint64_t left = slot->limit > slot->given ? slot->limit - slot->given : 0;
        if (left < capacity) capacity = static_cast<std::size_t>(left);
        if (capacity == 0) {
            *got = 0;
            return 0;
        }
    }
    for (;;) {
        ssize_t done = read(slot->fd, buffer, capacity);
        if (done >= 0) {
            *got = static_cast<std::size_t>(done);
            slot->given += static_cast<std::uint64_t>(done);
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

// The open slot of file, or null for a handle that is not open.
Slot* slotOf(const TextFile* file) {
    if (file == nullptr || file->slot < 0 || file->slot >= slotCount) return nullptr;
    Slot* slot = &slots[file->slot];
    return slot->used ? slot : nullptr;
}

}  // namespace

int textOpen(const char* name, TextFile* file) {
    file->slot = -1;
    int free = 0;
    while (free < slotCount && slots[free].used) free++;
    if (free == slotCount) return EMFILE;
    char spelling[posix::nameCapacity];
    const char* real = posix::resolveName(name, spelling);
    if (real == nullptr) return ENOENT;
    int fd = -1;
    do {
        // O_NONBLOCK: a FIFO without a writer or a device must not hold the program up; a
        // regular file reads as ever.
        fd = open(real, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : (S_ISREG(st.st_mode) ? errno : EINVAL);
        close(fd);
        return err;
    }
    Slot* slot = &slots[free];
    slot->used = true;
    slot->fd = fd;
    slot->lastWrite = static_cast<Moment>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    slot->limit = 0;
    slot->given = 0;
    lineReaderReset(&slot->reader);
    file->slot = free;
    return 0;
}

int textAtEnd(TextFile* file, bool* atEnd) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return EBADF;
    return lineReaderAtEnd(&slot->reader, refillFromFd, slot, atEnd);
}

int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return EBADF;
    return lineReaderRead(&slot->reader, refillFromFd, slot, line, capacity, length);
}

void textLimit(TextFile* file, std::uint64_t bytes) {
    Slot* slot = slotOf(file);
    if (slot != nullptr) slot->limit = bytes;
}

int textClose(TextFile* file) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return EBADF;
    slot->used = false;
    file->slot = -1;
    // Not retried on EINTR: the descriptor is gone either way on Linux.
    return close(slot->fd) == 0 ? 0 : errno;
}

int textStamp(TextFile* file, Moment* lastWrite) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return EBADF;
    *lastWrite = slot->lastWrite;
    return 0;
}

}  // namespace platform
