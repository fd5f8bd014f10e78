// The closing report: what was decoded and what could not be.
#pragma once

#include "base/run_state.h"

// Writes the heading and the two lists of the decode log ("Aborted" entries in neither).
void showStatistics();
// Writes what the run found beyond the two lists, each section only where it has lines: the
// sets that could not be decoded with the parts present and missing (sets without their first
// part too), the file each decode wrote, the sets passed over because their original stands,
// how many files "/k" deleted and how many unchanged mails the scan passed over.
void showFindings();
// The sets of a watch that still wait (those of the list whose first part still names the same
// original), with the parts present and missing as the findings show them, then the sets here
// without their first part; nothing where none waits.
void showWaitingSets(const WaitingSet* sets, std::uint16_t count);
