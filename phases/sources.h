// The files a decoder run reads, noted by identity when it starts, and the file it decodes to,
// watched across the run. The clean-up deletes a noted file only when it is still that same
// file; a decode counts only when its original stands afterwards where it did not before.
#pragma once

#include <cstdint>

#include "base/bounded_string.h"
#include "platform/platform.h"
#include "select/header.h"

// A set has at most the parts ".P01" to ".PFF".
constexpr std::uint16_t maxSetParts = 255;

// Notes the parts BASE.P01 to BASE.Pnn of a set (nn the count of its first part's header line)
// that are here and belong to it (their header line names the same original and count, and a
// number within it), or BASE.7PL, and BASE.COR when its target is the set's original. The
// decoded file itself is never noted. owner is the log entry the notes are for.
void noteSetSources(const BoundedString<8>& base, bool singlePart, const PartHeader& first, std::uint16_t owner);
// Notes one correction file (its listed name) for the set's owner entry, or for the set of the
// base when owner is 0, until that set's entry takes it (adoptSources).
void noteCorrection(const BoundedString<12>& listed, const BoundedString<8>& base, bool singlePart,
                    std::uint16_t owner);
// Notes made with owner 0 for the set become the entry's.
void adoptSources(const BoundedString<8>& base, bool singlePart, std::uint16_t owner);
// How many notes there are, and dropping the notes from a count on (those of a run that did not
// count), keeping the correction files among them for their set.
std::uint32_t notedSources();
void dropSourcesFrom(std::uint32_t mark);
// Hands every note of the mark on to the owner.
void giveSourcesFrom(std::uint32_t mark, std::uint16_t owner);

// Watches the names the original of the set may be written under by the decoder run about to
// start (its short name as the header has it and in lower case, its long name, the coder's
// NAME$N forms), noting what each names now; one watch at a time.
void watchDecodedFile(const PartHeader& first);
// True when one of the watched names now holds a regular file that was not there under it before.
bool decodedFileWritten();

// Deletes every noted file of a decoded entry that is still the file noted; one that is gone is
// passed over. A deletion the system refuses is the fatal error ending.
void deleteNotedSources();
