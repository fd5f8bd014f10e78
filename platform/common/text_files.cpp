// Text files for every system: a few open at once in slots, each read through the line reader
// over the backend's plain reads, a bare name turned into its real file first. Opening is never
// fatal; every failure is the system's error number. No heap, no exceptions, no messages.

#include <cstdint>

#include "platform/common/line_reader.h"
#include "platform/common/lookup.h"
#include "platform/text_files.h"

namespace platform {

namespace {

// Text files open at once; a further open gets errorTooManyOpen().
constexpr int slotCount = 4;

// One open text file: the backend's handle and the bytes read ahead of the logic.
struct Slot {
    bool used;
    std::intptr_t handle;
    Moment lastWrite;     // taken when it was opened
    std::uint64_t limit;  // bytes the file is read to at most; 0 none
    std::uint64_t given;  // bytes read so far
    LineReader reader;
};
Slot slots[slotCount];

// The line reader's refill: the backend's read, source pointing at the slot, never past its limit.
int refillSlot(void* source, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    Slot* slot = static_cast<Slot*>(source);
    if (slot->limit != 0) {
        const std::uint64_t left = slot->limit > slot->given ? slot->limit - slot->given : 0;
        if (left < capacity) capacity = static_cast<std::size_t>(left);
        if (capacity == 0) {
            *got = 0;
            return 0;
        }
    }
    int err = fileRead(slot->handle, buffer, capacity, got);
    if (err == 0) slot->given += *got;
    return err;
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
    if (free == slotCount) return errorTooManyOpen();
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    if (real == nullptr) return errorNotFound();
    Slot* slot = &slots[free];
    int err = fileOpenRead(real, &slot->handle, &slot->lastWrite);
    if (err != 0) return err;
    slot->used = true;
    slot->limit = 0;
    slot->given = 0;
    lineReaderReset(&slot->reader);
    file->slot = free;
    return 0;
}

int textAtEnd(TextFile* file, bool* atEnd) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return errorBadHandle();
    return lineReaderAtEnd(&slot->reader, refillSlot, slot, atEnd);
}

int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return errorBadHandle();
    return lineReaderRead(&slot->reader, refillSlot, slot, line, capacity, length);
}

void textLimit(TextFile* file, std::uint64_t bytes) {
    Slot* slot = slotOf(file);
    if (slot != nullptr) slot->limit = bytes;
}

int textClose(TextFile* file) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return errorBadHandle();
    slot->used = false;
    file->slot = -1;
    return fileClose(slot->handle);
}

int textStamp(TextFile* file, Moment* lastWrite) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return errorBadHandle();
    *lastWrite = slot->lastWrite;
    return 0;
}

}  // namespace platform
