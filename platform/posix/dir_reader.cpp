// Reading a directory in batches with getdents64 into a fixed buffer, so that walking and
// scanning allocate nothing however big the directory is. Linux only; no heap, no messages.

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

}  // namespace

unsigned long directoryChanges() { return changes; }
void noteDirectoryChange() { changes++; }

int dirOpen(DirReader* reader, const char* path) {
    reader->length = 0;
    reader->pos = 0;
    do {
        reader->fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (reader->fd < 0 && errno == EINTR);
    return reader->fd < 0 ? errno : 0;
}

bool dirNext(DirReader* reader, DirEntry* entry, int* err) {
    *err = 0;
    if (reader->fd < 0) return false;
    if (reader->pos >= reader->length) {
        long got = syscall(SYS_getdents64, reader->fd, reader->batch, sizeof reader->batch);
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (got == 0) return false;
        reader->length = static_cast<std::size_t>(got);
        reader->pos = 0;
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
    reader->length = 0;
    reader->pos = 0;
    return lseek(reader->fd, 0, SEEK_SET) < 0 ? errno : 0;
}

void dirClose(DirReader* reader) {
    if (reader->fd >= 0) close(reader->fd);
    reader->fd = -1;
}

}  // namespace platform::posix
