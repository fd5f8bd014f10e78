// The [J/N/Esc] question asked before a decoder run ("/m") and before each extraction of a
// scan without "/g".
#pragma once

#include "run/bounded_string.h"

// Asks the question, the whole of it as the caller filled it in ("<subject> decodieren
// [J/N/Esc] ?"), until an answer key comes. J or Y, in every language: yes. N or Enter:
// "Ok, <subject> wird nicht bearbeitet." and no. Esc: the abort question, which ends the program
// on its yes and otherwise sets leavePhase; the answer is then no.
bool confirmAction(Text subject, Text question);
