// The decode log: one entry per file handed to the decoder in the decoding phase, with the
// status its run ended in. Fixed table in the run state; nothing here touches the platform.
#pragma once

#include "base/run_state.h"

// Appends an entry for the base name with no status yet; the caller has checked the limit.
void appendDecodeEntry(const char* baseName, bool singlePart);
// The entry made for the set (".P01") or the single-part file (".7PL") of the base name in
// this run, or null when there is none; a run makes at most one of each.
const DecodeEntry* findDecodeEntry(const BoundedString<8>& baseName, bool singlePart);
// Sets the status of the newest entry.
void setNewestStatus(DecodeStatus status);
