// What the probes say about a descriptor they were started with. Test code only.
#pragma once

#include <sys/stat.h>

namespace zwirb_test {

// "null" for /dev/null, "closed", or "kept" for anything else.
inline const char* descriptorKind(int fd) {
    struct stat own {};
    struct stat null {};
    if (fstat(fd, &own) != 0) return "closed";
    bool isNull = stat("/dev/null", &null) == 0 && S_ISCHR(own.st_mode) && own.st_rdev == null.st_rdev;
    return isNull ? "null" : "kept";
}

}  // namespace zwirb_test
