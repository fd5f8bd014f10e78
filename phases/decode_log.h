// The decode log: one entry per file handed to the decoder in the decoding phase, with the
// status its run ended in. Fixed table in the run state; nothing here touches the platform.
#pragma once

#include <cstdint>

#include "run/bounded_string.h"

enum DecodeStatus : std::uint8_t {
    statusPending = 0,  // entry made, its decoder run not reported yet
    Decoded = 1,
    Undecodable = 2,
    Aborted = 3,
};

struct DecodeEntry {
    BoundedString<12> baseName;  // listing name without its extension
    DecodeStatus status;         // statusPending until the run's outcome is known
    bool singlePart;             // made for a ".7PL" file, not for the ".P01" of a set
    bool byCorrection;           // decoded by a correction run: the decoding phase passes over it
};

// Appends an entry for the base name with no status yet; the caller has checked the limit.
void appendDecodeEntry(const char* baseName, bool singlePart);
// The entry made for the set (".P01") or the single-part file (".7PL") of the base name in
// this run, or null when there is none; a run makes at most one of each.
const DecodeEntry* findDecodeEntry(const BoundedString<8>& baseName, bool singlePart);
// Sets the status of the newest entry.
void setNewestStatus(DecodeStatus status);
