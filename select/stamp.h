// Start stamp, cutoff and the file-age test (PackedStamp is in base/run_state.h).
#pragma once

#include "base/run_state.h"

enum StampChoice : int { againstCutoff = 0, againstStart = 1 };

constexpr int recentMinutes = 15;  // "/t": a file counts as new from this long before the start

// Sets startStamp from the fine clock, so every file written before it carries a stamp at or
// before it, and cutoffStamp 15 minutes earlier under "/t", else equal.
void takeStartStamp();
// Waits, before the first program of the run starts, until the clock that stamps files (in the
// stamp step of the working directory's file system) has passed startStamp: every file written
// from then on is stamped after it. Returns at once when no stamp was taken or it was waited for.
void awaitStampClock();
// True when a file of this last-write stamp counts as new: written after the start, or under
// "/t" (against the cutoff) at or after the cutoff.
bool isStampNew(PackedStamp stamp, StampChoice choice);
// isStampNew for the file's last-write stamp. A file that cannot be opened shows "Fehler beim
// Öffnen von " + name and answers false; an open that fails for a reason of the machine, and a
// close that fails, are the fatal error ending.
bool isFileNewer(const char* name, StampChoice choice);
