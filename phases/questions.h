// The two questions of a run: the [J/N/Esc] question asked before a decoder run ("/m") and
// before each extraction of a scan without "/g", and the abort question, asked after Esc at the
// first and after a decoder run that the break key stopped.
#pragma once

#include "base/bounded_string.h"

// Asks the question, the whole of it as the caller filled it in ("<subject> decodieren
// [J/N/Esc] ?"), until an answer key comes. J or Y, in every language: yes. N or Enter:
// "Ok, <subject> wird nicht bearbeitet." and no. Esc: the abort question; the answer is then no.
bool confirmAction(Text subject, Text question);
// "Zwirbelhut abbrechen [J/N] ?" until yes or N. Yes ends the run (status 10) with the report
// when work was done; N sets leavePhase and returns.
void askAbort();
