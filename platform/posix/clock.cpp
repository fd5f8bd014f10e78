// Local time on POSIX: the clock now and the conversion of file times, raw (the logic clamps
// them to what it can pack). No heap, no exceptions, no messages.

#include <cerrno>
#include <ctime>

#include <time.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace posix {

int localDateTime(std::time_t t, int hundredths, DateTime* out) {
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return EOVERFLOW;
    out->year = local.tm_year + 1900;
    out->month = local.tm_mon + 1;
    out->day = local.tm_mday;
    out->hour = local.tm_hour;
    out->minute = local.tm_min;
    out->second = local.tm_sec;
    out->hundredths = hundredths;
    return 0;
}

}  // namespace posix

void clockNow(DateTime* now) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (posix::localDateTime(ts.tv_sec, static_cast<int>(ts.tv_nsec / 10000000L), now) != 0) {
        *now = DateTime{1980, 1, 1, 0, 0, 0, 0};
    }
}

}  // namespace platform
