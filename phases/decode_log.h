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
};

// Appends an entry for the base name with no status yet; the caller has checked the limit.
void appendDecodeEntry(const char* baseName);
// Sets the status of the newest entry.
void setNewestStatus(DecodeStatus status);
