// Names on POSIX: the separators, the current directory, and finding a bare name regardless of
// case, for looking at and deleting files. Paths with '/' are used exactly as given.
// No heap, no exceptions, no messages: results and error numbers only.

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// ASCII case folding, the only folding DOS names need.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Copies name with its ASCII letters folded; true when the copy differs from name.
bool foldedCopy(const char* name, char* out, bool toUpper) {
    bool differs = false;
    std::size_t i = 0;
    for (; name[i] != '\0'; i++) {
        out[i] = toUpper ? upperChar(name[i]) : lowerChar(name[i]);
        differs = differs || out[i] != name[i];
    }
    out[i] = '\0';
    return differs;
}

// The name exists in exactly this spelling (a dangling symbolic link counts: it can be deleted).
bool nameExistsAt(int dirFd, const char* name) {
    struct stat st {};
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Equal but for the case of ASCII letters.
bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (upperChar(*a) != upperChar(*b)) return false;
    }
    return *a == *b;
}

// The case-insensitive match of name in the current directory that comes first in byte order,
// so the answer does not hang on the directory's own order. False when there is none.
bool scanForSpelling(const char* name, char* out) {
    DIR* dir = opendir(".");
    if (dir == nullptr) return false;
    bool found = false;
    while (struct dirent* entry = readdir(dir)) {
        if (!sameIgnoringCase(entry->d_name, name)) continue;
        if (!found || std::strcmp(entry->d_name, out) < 0) {
            std::strcpy(out, entry->d_name);
            found = true;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

namespace posix {

const char* resolveName(const char* name, char* out) {
    std::size_t length = std::strlen(name);
    if (length == 0 || length >= nameCapacity || std::strchr(name, '/') != nullptr) return name;
    if (nameExistsAt(AT_FDCWD, name)) return name;
    if (foldedCopy(name, out, false) && nameExistsAt(AT_FDCWD, out)) return out;
    if (foldedCopy(name, out, true) && nameExistsAt(AT_FDCWD, out)) return out;
    // The walk's entry costs one look, however big the directory: no scan per entry.
    const char* current = walkCurrentSpelling(name);
    if (current != nullptr && nameExistsAt(AT_FDCWD, current)) {
        std::strcpy(out, current);
        return out;
    }
    return scanForSpelling(name, out) ? out : name;
}

}  // namespace posix

char dirSeparator() { return '/'; }
char listSeparator() { return ':'; }
const char* decoderFileName() { return "7plus"; }

int currentDirectory(char* buffer, std::size_t capacity) {
    if (capacity == 0) return ERANGE;
    return getcwd(buffer, capacity) != nullptr ? 0 : errno;
}

FileInfo fileInfo(const char* path) {
    char spelling[posix::nameCapacity];
    const char* real = posix::resolveName(path, spelling);
    struct stat st {};
    if (stat(real, &st) != 0) return FileInfo{kindNone, false};
    if (S_ISDIR(st.st_mode)) return FileInfo{kindDirectory, false};
    if (!S_ISREG(st.st_mode)) return FileInfo{kindOther, false};
    // access() says yes to root for any file; an execute bit must be there as well.
    bool executable = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
                      faccessat(AT_FDCWD, real, X_OK, AT_EACCESS) == 0;
    return FileInfo{kindFile, executable};
}

int fileDelete(const char* name) {
    char spelling[posix::nameCapacity];
    return unlink(posix::resolveName(name, spelling)) == 0 ? 0 : errno;
}

}  // namespace platform
