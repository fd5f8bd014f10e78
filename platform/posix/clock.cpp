// Time on POSIX: the fine clock and the clock that the file system stamps files with, short
// sleeps, moments as the coder's DOS stamps, and the stamp step of the file system a directory
// lies on. No heap, no exceptions, no messages.

#include <cerrno>
#include <cstdint>
#include <ctime>

#include <sys/statfs.h>
#include <time.h>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr long fatMagic = 0x4d44;  // MSDOS_SUPER_MAGIC: vfat and msdos keep 2-second stamps
constexpr Moment nsPerSecond = 1000000000LL;

Moment momentOf(const struct timespec& ts) {
    return static_cast<Moment>(ts.tv_sec) * nsPerSecond + ts.tv_nsec;
}

}  // namespace

Moment clockNow() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return momentOf(ts);
}

// Linux stamps files from the coarse real-time clock (the time of the last tick), so the fine
// clock may give a moment later than the stamp of a file written just after it; this one never.
Moment stampClockNow() {
    struct timespec ts {};
#ifdef CLOCK_REALTIME_COARSE
    if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0) clock_gettime(CLOCK_REALTIME, &ts);
#else
    clock_gettime(CLOCK_REALTIME, &ts);
#endif
    return momentOf(ts);
}

Moment stampStep(const char* dir) {
    struct statfs fs {};
    if (statfs(dir[0] != '\0' ? dir : ".", &fs) != 0) return 1;
    return static_cast<long>(fs.f_type) == fatMagic ? 2 * nsPerSecond : 1;
}

// A signal cuts the sleep short; the rest is slept then.
void sleepMs(int ms) {
    if (ms <= 0) return;
    struct timespec rest {
        ms / 1000, static_cast<long>(ms % 1000) * 1000000L
    };
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {}
}

std::uint32_t dosStampOf(Moment moment) {
    // Whole seconds, rounded down for moments before 1970 as well.
    Moment seconds = moment / nsPerSecond;
    if (moment % nsPerSecond < 0) seconds--;
    const auto when = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr) return 0;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    return static_cast<std::uint32_t>(year - 1980) << 25 |
           static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(local.tm_mday) << 16 | static_cast<std::uint32_t>(local.tm_hour) << 11 |
           static_cast<std::uint32_t>(local.tm_min) << 5 | static_cast<std::uint32_t>(local.tm_sec / 2);
}

LocalTime localTimeOf(Moment moment) {
    Moment seconds = moment / nsPerSecond;
    if (moment % nsPerSecond < 0) seconds--;
    const auto when = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&when, &local) == nullptr) return LocalTime{1970, 1, 1, 0, 0, 0};
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace platform
