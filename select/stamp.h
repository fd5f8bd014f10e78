// Start stamp, cutoff and the file-age test. Stamps are packed date-times in the layout of DOS
// directory entries: year-1980 (7 bits), month (4), day (5), hour (5), minute (6), second/2 (5).
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "run/bounded_string.h"

using PackedStamp = std::uint32_t;

enum StampChoice : int { againstCutoff = 0, againstStart = 1 };

constexpr int recentMinutes = 15;  // "/t": a file counts as new from this long before the start

// Packs a date-time; times before 1980 count as 1980-01-01 00:00:00, times past the last
// packable second (2107-12-31 23:59:58) as that second.
PackedStamp packStamp(const platform::DateTime& when);
// The date-time some minutes earlier, on the real calendar (across hours, days, months, years).
platform::DateTime minutesBefore(const platform::DateTime& when, int minutes);

// Sets startStamp from the clock, and cutoffStamp 15 minutes earlier under "/t", else equal.
void takeStartStamp();
// True when the file's last-write stamp is at or after the chosen stamp. A file that cannot be
// opened shows "Fehler beim Öffnen von " + name and answers false. Close failure is fatal.
bool isFileNewer(Text name, StampChoice choice);
