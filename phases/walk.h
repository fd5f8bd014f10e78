// The directory walk that every phase makes over the current directory, the split of a
// listing name into base name and extension, and the identity of a listed file.
#pragma once

#include "base/bounded_string.h"
#include "base/run_state.h"
#include "platform/platform.h"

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
