// Reading a directory in batches with getdents64 into a fixed buffer, so that walking and
// scanning allocate nothing however big the directory is, and a directory that fits in the
// buffer is read once for several passes. Linux only; no heap, no messages.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/posix/posix_internal.h"

namespace platform::posix {

namespace {

// The kernel's record of one entry in a getdents64 batch.
struct KernelEntry {
    unsigned long long ino;
    long long off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

unsigned long changes = 0;

// The least room worth a read: a batch smaller than this starts the buffer afresh. And the most
// one read asks for: larger reads cost ext4 more per entry, not less.
constexpr std::size_t minimumBatch = 32768;
constexpr std::size_t largestRead = std::size_t{256} << 10;

}  // namespace

unsigned long directoryChanges() { return changes; }
void noteDirectoryChange() { changes++; }

int dirOpen(DirReader* reader, const char* path) {
    reader->length = 0;
    reader->pos = 0;
    reader->whole = true;
    reader->ended = false;
    do {
        reader->fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (reader->fd < 0 && errno == EINTR);
    return reader->fd < 0 ? errno : 0;
}

bool dirNext(DirReader* reader, DirEntry* entry, int* err) {
    *err = 0;
    if (reader->fd < 0) return false;
    if (reader->pos >= reader->length) {
        if (reader->ended) return false;
        // Added to what the buffer holds while there is room for a good batch; else read afresh.
        std::size_t at = reader->length;
        if (at + minimumBatch > reader->capacity) {
            at = 0;
            reader->whole = false;
        }
        std::size_t room = std::min(reader->capacity - at, largestRead);
        long got = syscall(SYS_getdents64, reader->fd, reader->batch + at, room);
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (got == 0) {
            reader->ended = true;
            return false;
        }
        reader->length = at + static_cast<std::size_t>(got);
        reader->pos = at;
        reader->batchMark = changes;
        reader->batches++;
    }
    const unsigned char* at = reader->batch + reader->pos;
    unsigned short reclen = 0;
    std::memcpy(&reclen, at + offsetof(KernelEntry, reclen), sizeof reclen);
    entry->name = reinterpret_cast<const char*>(at + offsetof(KernelEntry, name));
    entry->type = at[offsetof(KernelEntry, type)];
    entry->fresh = reader->batchMark == changes;
    reader->pos += reclen;
    return true;
}

int dirRewind(DirReader* reader) {
    reader->pos = 0;
    if (reader->whole && reader->ended) return 0;
    reader->length = 0;
    reader->whole = true;
    reader->ended = false;
    return lseek(reader->fd, 0, SEEK_SET) < 0 ? errno : 0;
}

void dirClose(DirReader* reader) {
    if (reader->fd >= 0) close(reader->fd);
    reader->fd = -1;
}

}  // namespace platform::posix
