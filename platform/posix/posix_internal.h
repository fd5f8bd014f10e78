// What the files of the POSIX backend share among themselves: the break flag, the terminal mode
// and the finding of the file a bare name stands for. Not part of platform.h; the logic never sees
// it. No heap, no exceptions, no program messages here.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace platform::posix {

// Longest bare name this backend looks up or remembers, the terminating zero included.
constexpr std::size_t nameCapacity = 256;

// ---- Break key (startup.cpp) ----

// True once SIGINT has reached this program's own handler.
bool breakNoted();

// ---- Language (language.cpp) ----

// Takes the language of messages from the environment and binds the program's catalog.
void languageInit();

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

// ---- Console attribute (console.cpp) ----

// Writes normal intensity if this program switched to high and escapes are on. Only
// async-signal-safe calls, for the ending signal handlers.
void consoleResetFromSignal();

// ---- Names (names.cpp, walk.cpp) ----

// The file a name stands for. A path with '/' comes back as it is. A bare 8.3 name is a listed
// (DOS) name: the file listed under it (an alias, or the spelling that holds the name, found
// regardless of case); a spelling with lower-case letters that names a regular file is also
// taken as it is, and a directory or the like is found regardless of case, so its kind can be
// told. Any other bare name is tried exactly, then by a scan of the current directory (first
// case-insensitive match in byte order). Returns name itself or out (nameCapacity bytes)
// holding the real spelling; null when an 8.3 name names no file (the file listed under it is
// gone, even if another file has that spelling now).
const char* resolveName(const char* name, char* out);

// The real spelling of the walk's latest delivered entry when its directory is the current one
// and upper (an upper-case DOS name) is the name it was delivered under; else null. Needs no
// look at the directory.
const char* walkCurrentReal(const char* upper);

// Makes the DOS names (platform/common/name_view.h) those of the current directory, reading it
// when they are not yet, unless a walk of another directory is open. False when the names are
// not the current directory's.
bool namesOfCurrentDirectory();

// ---- Reading directories (dir_reader.cpp) ----

// A directory read in batches straight from the kernel into a fixed buffer: no allocation,
// whatever the size of the directory. Linux's getdents64. While the buffer has room, batches
// are added to what it holds; a reader whose buffer holds the whole directory replays it when
// rewound, without reading it again.
struct DirReader {
    int fd;                      // the open directory, -1 when closed
    unsigned char* batch;        // entries as the kernel gave them
    std::size_t capacity;        // bytes of batch
    std::size_t length;          // bytes of batch in use
    std::size_t pos;             // next entry in batch
    unsigned long batchMark;     // directoryChanges() when the latest batch was read
    unsigned long batches;       // batches read since the reader was made
    bool whole;                  // batch holds every entry from the directory's start on
    bool ended;                  // the kernel has said the directory ends there
};
// A closed reader over the buffer.
constexpr DirReader dirReader(unsigned char* batch, std::size_t capacity) {
    return DirReader{-1, batch, capacity, 0, 0, 0, 0, false, false};
}
struct DirEntry {
    const char* name;
    unsigned char type;          // DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...
    bool fresh;                  // read after the latest change this program made
};
// Opens path for reading its entries. 0, or the error number.
int dirOpen(DirReader* reader, const char* path);
// The next entry; false at the end or on a read error (*err then set, else 0).
bool dirNext(DirReader* reader, DirEntry* entry, int* err);
// Back to the first entry (a replay when the buffer holds the whole directory). 0, or the
// error number.
int dirRewind(DirReader* reader);
void dirClose(DirReader* reader);

// Counts the changes this program makes to directories: files it deletes and programs it runs
// (which may write or delete). An entry read before the latest change may be gone.
unsigned long directoryChanges();
void noteDirectoryChange();

// ---- Name filters (name_filter.cpp) ----

// The hash of a name folded to upper case, for the filters below.
unsigned long long foldedNameHash(const char* name);
// Adds the name's hash to a Bloom filter of bits bits (a power of 2); true when it may have been
// in it already.
bool filterAdd(unsigned char* filter, std::size_t bits, unsigned long long h);
// False when the hash was certainly never added.
bool filterHas(const unsigned char* filter, std::size_t bits, unsigned long long h);

}  // namespace platform::posix

namespace platform::posix {

// ---- Stop and continue (terminal.cpp), for the handlers of SIGTSTP and SIGCONT ----

// Before the program stops: the mode found at start, unless the decoder owns the terminal.
// Only async-signal-safe calls; errno is kept.
void terminalOnStop();
// After it goes on: the program's own mode, and key reading when a key read waits, unless the
// decoder owns the terminal or the program is in the background. Async-signal-safe; errno kept.
void terminalOnContinue();

// ---- The running decoder (programs.cpp), for the ending signal handlers ----

// When a program started by runProgram is running: sends it sig and waits for its end, so it
// never runs on after this program. Only async-signal-safe calls; errno is kept.
void childEndWith(int sig);

}  // namespace platform::posix
