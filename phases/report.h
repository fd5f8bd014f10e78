// The closing report: what was decoded and what could not be.
#pragma once

// Writes the heading and the two lists of the decode log ("Aborted" entries in neither).
void showStatistics();
// Writes what the run found beyond the two lists, each section only where it has lines: the
// sets that could not be decoded with the parts present and missing (sets without their first
// part too), the file each decode wrote, the sets passed over because their original stands,
// how many files "/k" deleted and how many unchanged mails the scan passed over.
void showFindings();
