// The header reads of the phases: a header reader's answer judged as the run takes it, and the
// readers that judge their own.
#pragma once

#include "base/bounded_string.h"
#include "select/header.h"

// The header readers as the phases take them: a file that cannot be opened shows "Fehler beim
// Öffnen von " + name and holds no header line; a failed read is the fatal error ending.
PartHeader partHeaderOf(const Text& fileName);
// What a header reader's answer means for the run: the message for a file that cannot be opened,
// the fatal error ending for a failed read, nothing for 0.
void judgeHeaderRead(int result, const Text& fileName);
Text correctionTargetOf(const Text& fileName);
