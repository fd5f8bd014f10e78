// What the files of the Win32 backend share among themselves: text conversion between the
// program's UTF-8 and the system's UTF-16, the break flag, the console attribute, and the DOS
// view of names. Not part of platform.h; the logic never sees it. No heap, no exceptions, no
// program messages here.
#pragma once

#include <cstddef>

#include "platform/common/dos_name.h"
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
// Around a read of a redirected input, which the break key then cuts short.
void byteWaitStarts();
void byteWaitEnded();

// Around a read of the console: Ctrl-Break (or Ctrl-C where the console does not turn it into a
// control event) read as a key is the break key, noted as the control handler notes it.
void noteBreak();

// ---- Directory changes (walk.cpp) ----

// Counts the changes this program makes to directories: files it deletes and programs it runs
// (which may write or delete). A walk's entry listed before the latest change may be gone.
unsigned long directoryChanges();
void noteDirectoryChange();

// ---- Console attribute (console.cpp) ----

// Gives back the attribute found at start if this program changed it. Safe from any thread,
// and twice.
void consoleGiveBack();

// ---- The DOS view of names (dos_view.cpp) ----
// The one place that decides under which DOS name a real file is listed and which real file a
// DOS name stands for, by the rules shared with every backend (platform/common/name_view.h).
// The walk, every look-up and the decoder's argument go through these, never through the
// volume's own short names.

// True for the attributes of a file that is listed: not a directory, device, hidden or system
// file.
bool listedKind(unsigned long attributes);
// A walk over dir starts ("" the current directory, "A:" a drive's current one, else a path that
// ends in a separator): the names become those of dir, which is read for them when they are of
// another directory or of none. 0 or an error code (then no walk is open).
int dosViewBegin(const char* dir);
// The walk has ended.
void dosViewEnd();
// The DOS name of a listed file of the walk's directory (real: its bare name, UTF-8) into dos
// (dosNameCapacity bytes) when it matches the DOS wildcard, giving one to a file met for the
// first time. False when it does not match, or is not listed for want of room for its name.
bool listedName(const char* real, const char* wildcard, char* dos);
// The real name (bare, UTF-8, into real of nameCapacity bytes) of the file of the current
// directory listed as dos, found regardless of case; also a directory or hidden file whose own
// name dos is, so that its kind can be told. False when dos stands for no file. While a walk of
// another directory is open, only a file whose own name dos is.
bool realNameOf(const char* dos, char* real);

// The spelling under which a name is opened: a bare name in DOS form comes back as the real
// name it stands for (in out, nameCapacity bytes), or null when it stands for no file (opened
// as it is, it could reach a file through the volume's short name); any other name as it is.
const char* resolveName(const char* name, char* out);

// ---- Time (clock.cpp) ----

// A file time (100 ns steps since 1601, UTC) as a Moment.
Moment momentOfFileTime(unsigned long low, unsigned long high);

}  // namespace platform::win32
