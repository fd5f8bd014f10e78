// Turning a decoder outcome into its message, its end of the run, or the abort question.
#pragma once

#include "base/bounded_string.h"
#include "decoder/contract.h"

// The job an outcome belongs to; its messages name it ("Fehler beim Decodieren von ...").
enum Job : int { noJob, extracting, correcting, decoding };

// True for the codes that reportOutcome shows a message for or acts on.
bool hasOwnMessage(OutcomeCode code);
// Shows the message for the code and returns, or ends the program (12, 100, yes at the abort
// question), or returns with leavePhase set (N at the abort question). Codes without a message
// return silently.
void reportOutcome(Job job, Text subject, OutcomeCode code);
