// Time on POSIX: the clock that the file system stamps files with, and the stamp step of the
// file system a directory lies on. No heap, no exceptions, no messages.

#include <ctime>

#include <sys/statfs.h>
#include <time.h>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr long fatMagic = 0x4d44;  // MSDOS_SUPER_MAGIC: vfat and msdos keep 2-second stamps
constexpr Moment nsPerSecond = 1000000000LL;

}  // namespace

// Linux stamps files from the coarse real-time clock (the time of the last tick), so reading
// the fine clock could give a start later than the stamp of a file written just after it.
Moment clockNow() {
    struct timespec ts {};
#ifdef CLOCK_REALTIME_COARSE
    if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0) clock_gettime(CLOCK_REALTIME, &ts);
#else
    clock_gettime(CLOCK_REALTIME, &ts);
#endif
    return static_cast<Moment>(ts.tv_sec) * nsPerSecond + ts.tv_nsec;
}

Moment stampStep(const char* dir) {
    struct statfs fs {};
    if (statfs(dir[0] != '\0' ? dir : ".", &fs) != 0) return 1;
    return static_cast<long>(fs.f_type) == fatMagic ? 2 * nsPerSecond : 1;
}

}  // namespace platform
