// The closing report: what was decoded and what could not be.
#pragma once

// Writes the heading and the two lists of the decode log ("Aborted" entries in neither).
void showStatistics();
