// Time on Windows: the fine system time and the one that file systems stamp files with, file
// times as Moments, short sleeps, moments as the coder's DOS stamps, and the stamp step of the
// volume a directory lies on. No heap, no exceptions, no messages.

#include <windows.h>

#include <cstdint>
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

// GetSystemTimePreciseAsFileTime, where the system has it (Windows 8 on; not Windows 7), looked
// up at the first reading of the fine clock.
using PreciseClock = void(WINAPI*)(LPFILETIME);
PreciseClock preciseClock = nullptr;
bool preciseLooked = false;

}  // namespace

namespace win32 {

Moment momentOfFileTime(unsigned long low, unsigned long high) {
    const unsigned long long steps = (static_cast<unsigned long long>(high) << 32) | low;
    if (steps >= epochSteps) return static_cast<Moment>(steps - epochSteps) * 100;
    return -static_cast<Moment>(epochSteps - steps) * 100;
}

}  // namespace win32

// The precise system time; Windows 7, which has none, gives the coarse one instead.
Moment clockNow() {
    if (!preciseLooked) {
        preciseLooked = true;
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        // Through the type without parameters that any function pointer may be cast to and back.
        FARPROC found =
            kernel != nullptr ? GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime") : nullptr;
        preciseClock = reinterpret_cast<PreciseClock>(reinterpret_cast<void (*)()>(found));
    }
    FILETIME now{};
    if (preciseClock != nullptr) {
        preciseClock(&now);
    } else {
        GetSystemTimeAsFileTime(&now);
    }
    return win32::momentOfFileTime(now.dwLowDateTime, now.dwHighDateTime);
}

// The coarse system time, which advances at the tick at which file times are taken too, so a
// file written after it never has an older stamp.
Moment stampClockNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return win32::momentOfFileTime(now.dwLowDateTime, now.dwHighDateTime);
}

void sleepMs(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

// The local time as the system turns a file time into it (the zone's bias of now), packed as
// FAT keeps it. The years outside 1980..2107 are refused here: not every system refuses them.
std::uint32_t dosStampOf(Moment moment) {
    if (moment < 0) return 0;  // before 1970: long before 1980 in any zone
    const unsigned long long steps = static_cast<unsigned long long>(moment / 100) + epochSteps;
    const FILETIME utc{static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
    FILETIME local{};
    SYSTEMTIME fields{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) return 0;
    if (fields.wYear < 1980 || fields.wYear > 2107) return 0;
    WORD date = 0;
    WORD time = 0;
    if (!FileTimeToDosDateTime(&local, &date, &time)) return 0;
    return static_cast<std::uint32_t>(date) << 16 | time;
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

LocalTime localTimeOf(Moment moment) {
    const unsigned long long steps =
        moment >= 0 ? static_cast<unsigned long long>(moment / 100) + epochSteps : epochSteps;
    const FILETIME utc{static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
    FILETIME local{};
    SYSTEMTIME f{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &f))
        return LocalTime{1970, 1, 1, 0, 0, 0};
    return LocalTime{f.wYear, f.wMonth, f.wDay, f.wHour, f.wMinute, f.wSecond};
}

}  // namespace platform
