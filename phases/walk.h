// The directory walk that every phase makes over the current directory, and the split of a
// listing name into directory part, base name and extension.
#pragma once

#include "run/bounded_string.h"
#include "run/run_state.h"

// Splits a name into its three parts (each cut to its bound).
void splitName(const char* name, ListingName* parts);
// Starts a walk over dir followed by the wildcard; false when nothing can be listed.
bool walkBegin(const Path& dir, const char* wildcard);
// Moves to the next listing entry and splits it into runState.listing; false at the end.
bool walkNextEntry();
void walkFinish();
