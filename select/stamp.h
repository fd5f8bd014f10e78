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
// The stamp the age test takes of a file: its last-write time, or in a later batch of a watch its
// change time where that is later (a file renamed into place, or unpacked with old stamps).
PackedStamp ageStampOf(const platform::FileIdentity& file);
// In a watch: true when nothing has changed the file for the settle time (judged by its change
// time where kept, else its last-write time); otherwise notes when it will have settled, for the
// next batch. Always true outside a watch.
bool hasSettled(const platform::FileIdentity& file);
// isStampNew for the file's last-write stamp (in a later batch of a watch: ageStampOf). A file that cannot be opened shows "Fehler beim
// Öffnen von " + name and answers false; an open that fails for a reason of the machine, and a
// close that fails, are the fatal error ending.
bool isFileNewer(const char* name, StampChoice choice);
