// The one door between Zwirbelhut's logic and the operating system.
// Free functions with one meaning on every OS; each backend (posix/, fake/) implements all of them.
// The layer reports results and OS error numbers; it never prints a program message and never
// decides to end the run (except platformExit, which is asked to).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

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
// Gives back the attribute found at start. 0 or an error number.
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

// The current directory as the platform names it ("/home/op/mail"). 0 or an error number.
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

// Deletes the file (a bare name is found regardless of case). 0 or an error number.
int fileDelete(const char* name);

// ---- Directory walk -------------------------------------------------------------------------
// One walk at a time. The pattern is a directory followed by a DOS wildcard ("/x/*.*",
// "/x/*.COR"); names come as bare upper-case 8.3 names, regular files only, in the
// directory's own order. The walk stays valid while files are deleted or created.

int walkStart(const char* pattern);   // 0, or an error number (then no entry will come)
bool walkNext(char* name, std::size_t capacity);  // false when no further entry
void walkEnd();

// ---- Text files -----------------------------------------------------------------------------
// A line ends at CR LF, CR or LF; code 26 ends the text; a line keeps its first 255 bytes.

struct TextFile {
    int slot;  // backend's handle
};
int textOpen(const char* name, TextFile* file);   // 0 or error number; opening is never fatal
int textAtEnd(TextFile* file, bool* atEnd);        // 0 or error number (a read may be needed)
int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length);
int textClose(TextFile* file);                     // 0 or error number

// ---- Time -----------------------------------------------------------------------------------

struct DateTime {
    int year, month, day;          // 1980.., 1..12, 1..31
    int hour, minute, second;      // 0..23, 0..59, 0..59
    int hundredths;                // 0..99
};
void clockNow(DateTime* now);                          // local time
int textStamp(TextFile* file, DateTime* lastWrite);    // local last-write time; 0 or error number

// ---- Program start --------------------------------------------------------------------------

struct ProgramResult {
    int kind;      // 0 normal end, 1 ended by the break key, 2 ended by another signal
    int exitCode;  // exit code (kind 0), or 0
};
// Starts the program at path with argv (argv[0] is the path, null-terminated) in the current
// directory, without a shell; bare-name arguments that do not begin with "-" are passed in the
// spelling under which the file exists. The child gets the terminal in its normal mode and the
// default break-key handling; this program ignores the break key while it waits. Blocks until
// the child has ended. Returns 0 (result filled) or the error number of a failed start.
int runProgram(const char* path, const char* const* argv, ProgramResult* result);

}  // namespace platform
