// Time on Windows: the system time that file systems stamp files with, file times as Moments,
// and the stamp step of the volume a directory lies on. No heap, no exceptions, no messages.

#include <windows.h>

#include <cwchar>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

namespace {

constexpr Moment nsPerSecond = 1000000000LL;
// 100 ns steps from 1601-01-01 to 1970-01-01, both UTC.
constexpr unsigned long long epochSteps = 116444736000000000ULL;

wchar_t wideDir[win32::wideCapacity];
wchar_t volume[win32::wideCapacity];
wchar_t fileSystem[MAX_PATH + 1];

}  // namespace

namespace win32 {

Moment momentOfFileTime(unsigned long low, unsigned long high) {
    const unsigned long long steps = (static_cast<unsigned long long>(high) << 32) | low;
    if (steps >= epochSteps) return static_cast<Moment>(steps - epochSteps) * 100;
    return -static_cast<Moment>(epochSteps - steps) * 100;
}

}  // namespace win32

// The coarse system time, which advances at the tick at which file times are taken too, so a
// file written after it never has an older stamp.
Moment clockNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return win32::momentOfFileTime(now.dwLowDateTime, now.dwHighDateTime);
}

// FAT12, FAT16 and FAT32 keep last-write times in 2-second steps; NTFS, exFAT, ReFS and network
// volumes finer ones, which the program compares whole.
Moment stampStep(const char* dir) {
    if (win32::widePath(dir[0] != '\0' ? dir : ".", wideDir, win32::wideCapacity) != 0) return 1;
    if (!GetVolumePathNameW(wideDir, volume, static_cast<DWORD>(win32::wideCapacity))) return 1;
    if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                               static_cast<DWORD>(sizeof fileSystem / sizeof fileSystem[0]))) {
        return 1;
    }
    return std::wcsncmp(fileSystem, L"FAT", 3) == 0 ? 2 * nsPerSecond : 1;
}

}  // namespace platform
