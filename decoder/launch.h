// Finding the decoder once at the start of the run, and starting it for every job.
#pragma once

#include "base/bounded_string.h"
#include "decoder/contract.h"

// Looks for the name in the current directory, then in each directory of the list (entries
// separated by the platform's list separator; an empty entry is the current directory).
// Answers the path it was found under, the bare name for the current directory, or "".
// With programOnly only an executable regular file under exactly that name counts, else any
// file that is no directory, found regardless of case.
// The whole list is searched and nothing is cut: an entry too long to name the file is passed
// over. A null or empty list is searched no further than the current directory.
// accept, when given, may pass over a candidate, and the search goes on.
Path searchDirList(const char* name, const char* list, bool programOnly,
                   bool (*accept)(const Path&) = nullptr);
// Looks for the decoder in the current directory, the list, then PATH. True when it is
// missing; otherwise decoderPath holds where it was found. A decoder in the current directory
// counts only while it and the directory are owned by the user or root and writable by no one
// else (a sticky directory may be); otherwise it is passed over with a message, once.
bool locateDecoder(const Path& list);
// Whether the decoder can be given the file, under its name or through a link (decoder/links.h).
// When it cannot, the file is passed over with a message naming it as shown.
bool decoderTakes(const char* fileName, const char* shown);
// Runs the decoder on one file (with "-x" for an extraction; wholeSet for the first part of a
// set, whose later parts go through links where the file does) and the pass-through options,
// each its own argument, and answers kind × 256 + exit code.
// A start that fails shows "Fehler beim Aufruf von 7PLUS" and ends the program with status 1.
// Blocks while it runs.
OutcomeCode runDecoder(const char* fileName, bool extract, bool wholeSet = false);
