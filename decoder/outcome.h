// Turning a decoder outcome into its message, its end of the run, or the abort question.
#pragma once

#include "decoder/contract.h"
#include "run/bounded_string.h"

// Shows the message for the code and returns, or ends the program (12, 100, J at the abort
// question), or returns with leavePhase set (N at the abort question). Codes without a message
// return silently.
// True for the codes that reportOutcome shows a message for or acts on.
bool hasOwnMessage(OutcomeCode code);
void reportOutcome(Text action, Text subject, OutcomeCode code);
