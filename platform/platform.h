// The one door between Zwirbelhut's logic and the operating system.
// Free functions with one meaning on every OS; each backend (posix/, fake/) implements all of them.
// The layer reports results and OS error numbers; it never prints a program message and never
// decides to end the run (except platformExit, which is asked to).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The longest path the program holds, its terminating zero included (Linux's PATH_MAX). Paths
// are never cut: one that does not fit is refused or passed over by the logic.
constexpr std::size_t pathCapacity = 4096;

// A moment in nanoseconds since 1970-01-01 00:00 UTC (see Time below).
using Moment = std::int64_t;

// ---- Program start and end ----------------------------------------------------------------

// Called once by main() before anything else: keeps the parameters, installs the program's own
// handlers (break key noted, terminal given back on SIGTERM/SIGHUP). Fake: no-op.
void platformInit(int argc, char** argv);

// Ends the process with the status. Gives back the terminal mode first; flushes nothing.
// In the fake it hands control back to the test that started the run.
[[noreturn]] void platformExit(int status);

// ---- Command line and environment -----------------------------------------------------------

int argCount();                 // number of parameters, program name not counted
const char* argAt(int index);   // parameter 1..argCount(); never null for a valid index
const char* envValue(const char* name);  // null when the variable is not set

// ---- Text console ---------------------------------------------------------------------------

// Prepares the console and remembers its start attribute. Returns 0 or an error number.
int consoleInit();
// Writes bytes as they are (UTF-8 text, the bell included). 0 or an error number.
int consoleWrite(const char* text, std::size_t length);
// Writes one line end in the platform's form ("\n" on POSIX). 0 or an error number.
int consoleLineEnd();
// Switches to high (true) or low (false) intensity of the start attribute. 0 or an error number.
int consoleIntensity(bool high);
// Gives back what the program changed of the start attribute: its intensity (a terminal's
// colours are never touched). 0 or an error number.
int consoleRestore();
// Pushes out anything the console layer holds back. 0 or an error number.
int consoleFlush();
// Writes one line to the error channel (standard error), a line end appended. Best effort.
void errorLine(const char* text);

// ---- Keyboard and break key -----------------------------------------------------------------

enum KeyStatus : int {
    keyOk = 0,     // *code holds one reading (a byte; 0 then the scan code for special keys)
    keyBreak = 1,  // the break key was pressed while waiting
    keyEnd = 2,    // the input has ended; no key will ever come
    keyError = 3,  // reading failed; *code holds the error number
};
// Waits for one key without echo. Blocks; no time-out.
int readKey(int* code);
// True once the break key has been pressed while the program itself was running.
bool breakPending();

// ---- Names and directories ------------------------------------------------------------------

char dirSeparator();            // '/' on POSIX
char listSeparator();           // ':' on POSIX, for PATH
const char* decoderFileName();  // "7plus" on POSIX
const char* commandName();      // the program's command as users type it: "zwirb" on POSIX

// The current directory as the platform names it ("/home/op/mail"). 0 or an error number; a
// directory too deep for capacity bytes gives 0 with an empty buffer.
int currentDirectory(char* buffer, std::size_t capacity);

enum FileKind : int { kindNone = 0, kindFile = 1, kindDirectory = 2, kindOther = 3 };
struct FileInfo {
    int kind;         // FileKind
    bool executable;  // a regular file that this user may execute
};
// Looks at a path (a bare name is found regardless of case). Never fails: a missing or
// unreadable path gives kindNone.
FileInfo fileInfo(const char* path);

// Looks at a path exactly as named, the way the system finds a program to start.
FileInfo programInfo(const char* path);

// What makes a file the same file: POSIX its device, inode, size and modification time (ns);
// Windows its volume serial, file ID, size and last-write time. Two looks give equal
// identities only while nothing has replaced, rewritten or renamed another file onto the name.
struct FileIdentity {
    int kind;               // FileKind; kindNone when nothing has the name (the rest is 0)
    std::uint64_t volume;
    std::uint64_t file;
    std::int64_t size;
    Moment lastWrite;
};
// The kind and identity of the file of exactly this name, a link followed to its target (a
// dangling link is kindOther). No case folding, no DOS name: give a real name (fileArgument).
// 0, also when nothing has the name; otherwise the error number of a look that failed.
int fileIdentity(const char* name, FileIdentity* identity);

// Who may change the entry of exactly this name (a link itself, not its target) and the
// directory that holds it. known is false where the system keeps no such owners (Windows).
struct EntryGuard {
    bool known;
    bool entryOwnedByUserOrRoot;
    bool entryWritableByOthers;    // group or others may write it
    bool dirOwnedByUserOrRoot;
    bool dirWritableByOthers;      // group or others may write the directory
    bool dirSticky;                // only an entry's owner may remove or rename it
};
// 0, or the error number of a look that failed (the entry or its directory is not there).
int entryGuard(const char* path, EntryGuard* guard);

// ---- The directory lock ---------------------------------------------------------------------
// One lock per process on the directory it works in, held until the process ends (also by a
// crash, so a later run is never blocked) and never inherited by a started program.
// POSIX: flock on a descriptor of the directory. Windows: a hidden file of the program's own in
// it, opened without sharing and deleted on close; no walk lists it.

enum LockState : int {
    lockTaken = 0,    // the lock is this process's now
    lockBusy = 1,     // another process holds it
    lockRefused = 2,  // the file system keeps no such locks, or taking one failed: *error says why
};
LockState directoryLock(const char* dir, int* error);

// Deletes the file (a bare name is found regardless of case). A file this user may not write is
// protected, as rm has it: the error number of that test (EACCES, EPERM), nothing deleted.
// 0 or an error number.
int fileDelete(const char* name);

// The word that names a file on a program's command line: a listed (DOS) name turned into the
// real file's spelling, any other name as given; a bare name beginning with "-" gets "./"
// (".\\" on Windows) before it, so it is never read as an option. 0, or ENAMETOOLONG when the
// word does not fit in capacity bytes.
int fileArgument(const char* name, char* out, std::size_t capacity);

// The word that names a file to the decoder: fileArgument's word, unless the decoder cannot read
// that name (7PLUS.EXE reads its arguments in the ANSI code page). Then the volume's short name
// of the file, where it has one the decoder can read; for the first part of a set (wholeSet) only
// when the later parts' short names share its base, as the decoder works out their names from
// the first's. 0, nameNotTaken when no word reaches the file, or an error number as fileArgument.
constexpr int nameNotTaken = -1;
int decoderArgument(const char* name, bool wholeSet, char* out, std::size_t capacity);

// ---- Directory walk -------------------------------------------------------------------------
// One walk at a time. The pattern is a directory followed by a DOS wildcard ("/x/*.*",
// "/x/*.COR"); names come as bare upper-case 8.3 names, regular files only, in the
// directory's own order. The walk stays valid while files are deleted or created.

int walkStart(const char* pattern);   // 0, or an error number (then no entry will come)
bool walkNext(char* name, std::size_t capacity);  // false when no further entry
void walkEnd();
// True once a walk of this run has passed over files because the room for their DOS names is
// used up; stays true for the rest of the run.
bool walkSkippedNames();

// ---- Text files -----------------------------------------------------------------------------
// A line ends at CR LF, CR or LF; code 26 ends the text; a line keeps its first 255 bytes.

struct TextFile {
    int slot;  // backend's handle
};
// Opens without blocking (a FIFO or device never holds the program up) and regular files only:
// another kind gives EINVAL (Windows: ERROR_BAD_FILE_TYPE) and stays unread. 0 or error number;
// opening is never fatal.
int textOpen(const char* name, TextFile* file);
// From now on the file ends after its first bytes (counted from its start); 0 is no bound.
void textLimit(TextFile* file, std::uint64_t bytes);
int textAtEnd(TextFile* file, bool* atEnd);        // 0 or error number (a read may be needed)
int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length);
int textClose(TextFile* file);                     // 0 or error number

// ---- Time -----------------------------------------------------------------------------------
// Moments in nanoseconds since 1970-01-01 00:00 UTC, read from the clock the file system stamps
// files with, so a file written after clockNow() never has an older stamp.

Moment clockNow();
int textStamp(TextFile* file, Moment* lastWrite);   // last-write time; 0 or error number
// The step in which the file system holding dir keeps stamps: 2 s on FAT, otherwise 1 ns.
Moment stampStep(const char* dir);

// ---- Language -------------------------------------------------------------------------------
// The program speaks German, its source language, or English where the user's language is
// English: on POSIX as gettext decides from LC_ALL, LC_MESSAGES, LANG and LANGUAGE (an English
// locale that is not generated on this machine gives German); on Windows from LC_ALL,
// LC_MESSAGES or LANG where one is set, else from the user's UI language. Chosen once, by
// platformInit on POSIX and at the first look-up on Windows; the fake follows the Windows rule
// over the world's environment.

// The text of a message in the user's language, looked up by its German text (never empty); the
// German text itself where there is no entry for it. Never null; lives for the whole run.
const char* translate(const char* message);

// ---- Program start --------------------------------------------------------------------------

struct ProgramResult {
    int kind;      // 0 normal end, 1 ended by the break key, 2 ended by another signal
    int exitCode;  // exit code (kind 0), or 0
};
// Starts the program at path with argv (argv[0] is the path, null-terminated) in the current
// directory, without a shell; the arguments are passed exactly as given (see fileArgument). The
// child gets the terminal in its normal mode and the
// default break-key handling; this program ignores the break key while it waits. Blocks until
// the child has ended. Returns 0 (result filled) or the error number of a failed start.
int runProgram(const char* path, const char* const* argv, ProgramResult* result);

}  // namespace platform
