// The batch phases, each one walk over the current directory (dir is workDir).
#pragma once

#include "run/bounded_string.h"

// Extracts the encoded parts out of one text file ("-x"); sets lastResult.
void extractFromSource(Text fileName);
// Extracts from every file older than the scan that is no program, archive, report or part,
// asking first unless "/g".
void scanPhase(Text dir);
// Applies each correction file to its part file, each target once per run.
void correctionPhase(Text dir);
// Decodes every ".P01" and ".7PL" file and fills the decode log.
void decodePhase(Text dir);
// Deletes the part, single-part and correction files of every successful decode.
void cleanupPhase(Text dir);
