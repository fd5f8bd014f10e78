// The command line: run flags, the source file to extract from, the options passed to the
// decoder, and the help text.
#pragma once

// Reads every parameter into the run state. Ends the program after the help text (status 0)
// and at an invalid option letter (status 6). Answers true at "--version", looking at no
// parameter after it: the driver then shows what the version says.
bool parseCommandLine();
// Writes the usage text as plain lines; the callers end the program.
void showHelp();
