// What the files of the Win32 backend share among themselves: text conversion between the
// program's UTF-8 and the system's UTF-16, error codes, the break flag, links, keys, the console
// attribute, identities and time. Not part of platform.h; the logic never sees it. No heap, no
// exceptions, no program messages here.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace platform::win32 {

// The longest path or command line the system takes, in UTF-16 units, its zero included.
constexpr std::size_t wideCapacity = 32768;
// The same text in UTF-8: up to three bytes a unit (four for a pair of two units).
constexpr std::size_t utf8Capacity = 3 * wideCapacity;

// Longest bare real name this backend looks up or remembers (NTFS: 255 units), zero included.
constexpr std::size_t nameCapacity = 1024;

// ---- Text (text.cpp) ----

// UTF-8 text into UTF-16 (terminated). 0, or ERROR_FILENAME_EXCED_RANGE when it does not fit in
// capacity units.
int toWide(const char* text, wchar_t* out, std::size_t capacity);
// UTF-16 text into UTF-8 (terminated). 0, or ERROR_INSUFFICIENT_BUFFER when it does not fit.
int toUtf8(const wchar_t* text, char* out, std::size_t capacity);
// A path as the W functions take it: UTF-16, and a long one given the "\\?\" form, so no path is
// ever cut at the system's old 260 units. 0 or an error code.
int widePath(const char* path, wchar_t* out, std::size_t capacity);
// True when name has no directory part (no '\', '/' or ':'), so it names a file of the current
// directory.
bool isBareName(const char* name);

// ---- Error codes (system.cpp) ----

// The error of a look or an open by name that failed just now: 0 where nothing has the name.
int failureUnlessAbsent();

// ---- Break key and ends (startup.cpp) ----

// True once the break key (Ctrl-C or Ctrl-Break) has reached this program's own handler.
bool breakNoted();
// An event that is set when the break key is noted, for waits that it must end.
void* breakEvent();
// Around a child: while it runs, the break key is the child's alone, and the child gets the
// system's error mode found at start.
void childStarts();
void childEnded();
// True when the break key came while the latest child ran (or just after its end).
bool childBreakSeen();
// Ends the programs started (the job they run in) and waits a moment for them to be gone, so
// the files they held open can be removed. Safe from the console's close handler.
void endChildren();

// ---- Reports of changes (files.cpp) ----

// This process changed the watched directory, or a program it started has ended: the system's
// report of it may come a moment late (Wine's server sends it on its own time), so the watch
// counts it as seen now.
void ownChangeMade();

// ---- Links for the decoder (links.cpp) ----

// Removes the links made for the decoder that are still noted, at an end of the program: no link
// is made after it. Safe from any thread.
void dropLinks();
// Around a read of a redirected input, which the break key then cuts short.
void byteWaitStarts();
void byteWaitEnded();

// Around a read of the console: Ctrl-Break (or Ctrl-C where the console does not turn it into a
// control event) read as a key is the break key, noted as the control handler notes it.
void noteBreak();
// Wakes every wait that the break key ends (the key waits, the idle wait): sets the break event
// and cuts a read of a redirected input short.
void wakeWaits();

// ---- Stop on request (wait.cpp) ----

// stopOnRequest was called: the break key and the console's ends ask the program to stop.
bool stopMode();
// A stop has been asked for.
bool stopNoted();
// Asks for the stop and wakes every wait for it.
void noteStop();

// ---- Keys (keyboard.cpp) ----

// Throws away the console's input records that give no reading (key releases, lone modifier
// keys, the mouse, focus and size changes); true when a key that gives one waits.
bool keyWaiting(void* input);

// ---- Console attribute (console.cpp) ----

// Gives back the attribute found at start if this program changed it. Safe from any thread,
// and twice.
void consoleGiveBack();

// ---- Identities and attributes (identity.cpp) ----

// The identity of the file open as handle (a HANDLE), and its attributes into *attributes when
// given. 0 or an error code (then the identity is kindNone).
int handleIdentity(void* handle, FileIdentity* identity, unsigned long* attributes);
// The attributes of a path, its UTF-16 form left in wide (wideCapacity units); or
// INVALID_FILE_ATTRIBUTES with the error code in *err.
unsigned long attributesOf(const char* path, wchar_t* wide, unsigned long* err);

// ---- Time (clock.cpp) ----

// A file time (100 ns steps since 1601, UTC) as a Moment.
Moment momentOfFileTime(unsigned long low, unsigned long high);

}  // namespace platform::win32
