// The [J/N/Esc] question asked before a decoder run ("/m") and before each extraction of a
// scan without "/g".
#pragma once

#include "run/bounded_string.h"

// Asks "<subject> <action> [J/N/Esc] ?" until an answer key comes. J or Y: yes. N or Enter:
// "Ok, <subject> wird nicht bearbeitet." and no. Esc: the abort question, which ends the program
// on J and otherwise sets leavePhase; the answer is then no.
bool confirmAction(Text subject, Text action);
