// What the files of the POSIX backend share among themselves: the break flag and the terminal
// mode. Not part of platform.h; the logic never sees
// it. No heap, no exceptions, no program messages here.
#pragma once

#include <cstddef>

#include <signal.h>

#include "platform/platform.h"

namespace platform::posix {

// ---- Break key (startup.cpp) ----

// True once SIGINT has reached this program's own handler.
bool breakNoted();

// ---- Terminal mode (terminal.cpp) ----

// Puts the keyboard terminal into the key-reading mode (no line editing, no echo, signals
// kept), remembering the mode found. 0, or the error number (then nothing was changed).
int terminalEnterKeyMode();
// Gives back the mode remembered by terminalEnterKeyMode, if it is changed. Safe to call twice,
// and from a signal handler.
void terminalRestore();
// At start, in the foreground: stops the terminal from echoing control characters, so the
// break key shows only the program's own "^C".
void terminalInit();
// Around a child: the mode found at start for it, the program's own mode afterwards.
void terminalForChild();
void terminalAfterChild();
// At every end: the mode found at start. Safe to call twice, and from a signal handler.
void terminalGiveBack();
// True when standard input is a terminal whose foreground is this program's, so its mode may be
// changed and its keys read without the program being stopped.
bool terminalOurs();

// ---- Reports of changes (files.cpp) ----

// Takes the watch off its directory. A process that ends with a watch still set waits for the
// system to let go of it (some 10 ms); one taken off before is let go of later.
void watchEnd();

// ---- Console attribute (console.cpp) ----

// Writes normal intensity if this program switched to high and escapes are on. Only
// async-signal-safe calls, for the ending signal handlers.
void consoleResetFromSignal();

}  // namespace platform::posix

namespace platform::posix {

// ---- Stop and continue (terminal.cpp), for the handlers of SIGTSTP and SIGCONT ----

// Before the program stops: the mode found at start, unless the decoder owns the terminal.
// Only async-signal-safe calls; errno is kept.
void terminalOnStop();
// After it goes on: the program's own mode, and key reading when a key read waits, unless the
// decoder owns the terminal or the program is in the background. Async-signal-safe; errno kept.
void terminalOnContinue();

// ---- Programs (programs.cpp) ----

// The signals a started program gets at their default: all of them, but a hang-up this program
// was started ignoring stays ignored; notes which are ignored now, the only ones a start must
// reset. Set once the dispositions are; known at the first start otherwise.
void childDefaults(bool hangupIgnored);

// ---- The running decoder (programs.cpp), for the ending signal handlers ----

// When a program started by runProgram is running: sends it sig and waits for its end, so it
// never runs on after this program. Only async-signal-safe calls; errno is kept.
void childEndWith(int sig);

// ---- Stop on request (wait.cpp) ----

// stopOnRequest was called: the stop signals ask the program to stop instead of ending it.
bool stopMode();
// A stop signal has come since.
bool stopNoted();
// The signals that ask for a stop in stop mode (a hang-up ignored at start is none of them).
void stopSignals(sigset_t* set);

}  // namespace platform::posix
