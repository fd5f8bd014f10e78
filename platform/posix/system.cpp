// The system's facts on POSIX: its separators, the names of the decoder and of the program, the
// case rule of its names, its error numbers, the current directory, and the look at a program to
// start. No heap, no exceptions, no messages.

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/errno_numbers.h"
#include "platform/platform.h"

namespace platform {

char dirSeparator() { return '/'; }
char listSeparator() { return ':'; }
const char* decoderFileName() { return "7plus"; }
const char* commandName() { return "zwirb"; }
bool hasDirectoryPart(const char* name) { return std::strchr(name, '/') != nullptr; }
bool namesIgnoreCase() { return false; }

int errorNotFound() { return ENOENT; }
int errorNameTooLong() { return ENAMETOOLONG; }
int errorTooManyOpen() { return EMFILE; }
int errorBadHandle() { return EBADF; }
bool errorOfTheMachine(int error) { return errnoOfTheMachine(error); }

int currentDirectory(char* buffer, std::size_t capacity) {
    if (capacity == 0) return ERANGE;
    if (getcwd(buffer, capacity) != nullptr) return 0;
    if (errno != ERANGE && errno != ENAMETOOLONG) return errno;
    buffer[0] = '\0';
    return 0;
}

FileInfo programInfo(const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return FileInfo{kindNone, false};
    if (S_ISDIR(st.st_mode)) return FileInfo{kindDirectory, false};
    if (!S_ISREG(st.st_mode)) return FileInfo{kindOther, false};
    // access() says yes to root for any file; an execute bit must be there as well.
    const bool executable =
        (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 && faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) == 0;
    return FileInfo{kindFile, executable};
}

}  // namespace platform
