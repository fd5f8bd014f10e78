// The one view of the directory a run works in (directory.cpp), as the look-ups of lookup.cpp
// ask it. Not for the logic, which goes through platform/files.h.
#pragma once

#include "platform/platform.h"

namespace platform {

// True when the DOS names are those of the current directory, reading it when they are not yet;
// false while a walk of another directory is open, or when the directory cannot be read.
bool viewOfCurrent();
// True when the names alone tell what an 8.3 name of the view reaches: the watch, which sees
// every change, says that nothing has been made or deleted since the reading, the reading gave
// every entry of an 8.3 name a name, and every file it saw is held.
bool namesTellAll();
// The real name of the open walk's latest entry of the current directory when it was delivered
// under dos (upper case), else null: it needs no look at all.
const char* walkEntryNamed(const char* dos);
// The kind of the entry real of the directory dir (as listOpen takes it), looked at, into *kind;
// kindNone for a hidden one, or when the look fails. 0, or the look's error number.
int lookedKind(const char* dir, const char* real, FileKind* kind);

}  // namespace platform
