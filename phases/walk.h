// The directory walk that every phase makes over the current directory, the split of a
// listing name into base name and extension, and the header reads of the phases.
#pragma once

#include "base/bounded_string.h"
#include "base/run_state.h"
#include "select/header.h"

// Splits a name into its three parts (each cut to its bound).
void splitName(const char* name, ListingName* parts);
// Starts a walk over dir followed by the wildcard; false when the pattern does not fit. workDir
// is walked as the directory the run holds, whatever its path names by now. A directory that
// cannot be listed is the fatal error ending.
bool walkStart(const Path& dir, const char* wildcard);
// Moves to the next listing entry and splits it into runState.listing; false at the end. A read
// of the directory that fails is the fatal error ending.
bool walkNext();
void walkEnd();

// The identity of the file listed under the name, looked up by its real name; false when no
// regular file is there.
bool listedIdentity(const char* listed, platform::FileIdentity* identity);

// The header readers as the phases take them: a file that cannot be opened shows "Fehler beim
// Öffnen von " + name and holds no header line; a failed read is the fatal error ending.
PartHeader partHeaderOf(const Text& fileName);
// What a header reader's answer means for the run: the message for a file that cannot be opened,
// the fatal error ending for a failed read, nothing for 0.
void judgeHeaderRead(int result, const Text& fileName);
Text correctionTargetOf(const Text& fileName);
