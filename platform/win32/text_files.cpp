// Text files on Windows: a few open at once in backend-owned slots, each read through the shared
// line reader, and their last-write times in UTC. Opening is never fatal; every failure is a
// Win32 error code. No heap, no exceptions, no messages.

#include <windows.h>

#include "platform/common/line_reader.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

// Text files open at once; a further open gets ERROR_TOO_MANY_OPEN_FILES.
constexpr int slotCount = 4;

struct Slot {
    bool used;
    HANDLE handle;
    Moment lastWrite;  // taken when it was opened
    unsigned long long limit;  // bytes the file is read to at most; 0 none
    unsigned long long given;  // bytes read so far
    LineReader reader;
};
Slot slots[slotCount];
wchar_t wideName[win32::wideCapacity];

int refillFromHandle(void* source, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    Slot* slot = static_cast<Slot*>(source);
    HANDLE handle = slot->handle;
    if (slot->limit != 0) {
        const unsigned long long left = slot->limit > slot->given ? slot->limit - slot->given : 0;
        if (left < capacity) capacity = static_cast<std::size_t>(left);
        if (capacity == 0) {
            *got = 0;
            return 0;
        }
    }
    DWORD done = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(capacity), &done, nullptr)) {
        const DWORD err = GetLastError();
        if (err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE) {
            *got = 0;
            return 0;
        }
        return static_cast<int>(err);
    }
    *got = done;
    slot->given += done;
    return 0;
}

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
    if (free == slotCount) return ERROR_TOO_MANY_OPEN_FILES;
    char spelling[win32::nameCapacity];
    const char* real = win32::resolveName(name, spelling);
    if (real == nullptr) return ERROR_FILE_NOT_FOUND;
    int err = win32::widePath(real, wideName, win32::wideCapacity);
    if (err != 0) return err;
    // Shared for writing and deleting too, so the program never stands in another's way.
    HANDLE handle = CreateFileW(wideName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        err = static_cast<int>(GetLastError());
        CloseHandle(handle);
        return err;
    }
    // Regular files only: a device or a pipe is never read.
    if (GetFileType(handle) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return ERROR_BAD_FILE_TYPE;
    }
    Slot* slot = &slots[free];
    slot->used = true;
    slot->handle = handle;
    slot->lastWrite = win32::momentOfFileTime(info.ftLastWriteTime.dwLowDateTime, info.ftLastWriteTime.dwHighDateTime);
    slot->limit = 0;
    slot->given = 0;
    lineReaderReset(&slot->reader);
    file->slot = free;
    return 0;
}

int textAtEnd(TextFile* file, bool* atEnd) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return ERROR_INVALID_HANDLE;
    return lineReaderAtEnd(&slot->reader, refillFromHandle, slot, atEnd);
}

int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return ERROR_INVALID_HANDLE;
    return lineReaderRead(&slot->reader, refillFromHandle, slot, line, capacity, length);
}

void textLimit(TextFile* file, std::uint64_t bytes) {
    Slot* slot = slotOf(file);
    if (slot != nullptr) slot->limit = bytes;
}

int textClose(TextFile* file) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return ERROR_INVALID_HANDLE;
    slot->used = false;
    file->slot = -1;
    return CloseHandle(slot->handle) ? 0 : static_cast<int>(GetLastError());
}

int textStamp(TextFile* file, Moment* lastWrite) {
    Slot* slot = slotOf(file);
    if (slot == nullptr) return ERROR_INVALID_HANDLE;
    *lastWrite = slot->lastWrite;
    return 0;
}

}  // namespace platform
