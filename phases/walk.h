// The directory walk that every phase makes over the current directory, and the split of a
// listing name into base name and extension.
#pragma once

#include "base/bounded_string.h"
#include "base/run_state.h"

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
