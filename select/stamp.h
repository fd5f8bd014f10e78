// Start stamp, cutoff and the file-age test (PackedStamp is in base/run_state.h).
#pragma once

#include "base/run_state.h"

enum StampChoice : int { againstCutoff = 0, againstStart = 1 };

constexpr int recentMinutes = 15;  // "/t": a file counts as new from this long before the start

// Sets startStamp from the clock, cut down to the stamp step of the working directory's file
// system (so on FAT a file written right after the start never looks older than it), and
// cutoffStamp 15 minutes earlier under "/t", else equal.
void takeStartStamp();
// True when the file's last-write stamp is at or after the chosen stamp. A file that cannot be
// opened shows "Fehler beim Öffnen von " + name and answers false. Close failure is fatal.
bool isFileNewer(const char* name, StampChoice choice);
