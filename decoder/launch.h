// Finding the decoder once at the start of the run, and starting it for every job.
#pragma once

#include "decoder/contract.h"
#include "run/bounded_string.h"

// Looks for the name in the current directory, then in each directory of the list (entries
// separated by the platform's list separator; an empty entry is the current directory).
// Answers the path it was found under, the bare name for the current directory, or "".
// With programOnly only an executable regular file under exactly that name counts, else any
// file that is no directory, found regardless of case.
Text searchDirList(Text name, Text list, bool programOnly);
// Looks for the decoder in the current directory, the list, then PATH. True when it is
// missing; otherwise decoderPath holds where it was found.
bool locateDecoder(Text list);
// Runs the decoder on one file (with "-x" for an extraction) and the pass-through options,
// each its own argument, and answers kind × 256 + exit code. A start that fails shows
// "Fehler beim Aufruf von 7PLUS" and ends the program with status 1. Blocks while it runs.
OutcomeCode runDecoder(Text fileName, bool extract);
