// The batch phases, each one walk over the current directory (dir is workDir).
#pragma once

#include "base/bounded_string.h"

// Extracts the encoded parts out of one text file ("-x"); sets lastResult.
void extractFromSource(const Path& fileName);
// Extracts from every file older than the scan that is no program, archive, report or part,
// asking first unless "/g".
void scanPhase(const Path& dir);
// The part file of a target base name: its ".P01", else its ".7PL"; "" when neither is here.
Path findPart(const BoundedString<8>& base);
// Applies each correction file to its part file, each target once per run.
void correctionPhase(const Path& dir);
// Decodes every ".P01" and ".7PL" file and fills the decode log.
void decodePhase(const Path& dir);
// Deletes the part, single-part and correction files of every successful decode.
void cleanupPhase();
