// What the files of the POSIX backend share among themselves: the break flag, the terminal mode
// and the finding of bare names regardless of case. Not part of platform.h; the logic never sees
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

// The spelling under which a name exists. A path with '/' comes back as it is; a bare name is
// tried exactly, all lower case, all upper case, as the walk's current entry, and last by a scan
// of the current directory (first case-insensitive match in byte order). Returns name itself
// when nothing is found, else out (nameCapacity bytes) holding the real spelling.
const char* resolveName(const char* name, char* out);

// The real spelling of the walk's latest delivered entry when its directory is the current one
// and name matches it regardless of case; else null. *fresh: nothing has changed since it was
// delivered (otherwise it may be gone).
const char* walkCurrentSpelling(const char* name, bool* fresh);

// ---- Reading directories (dir_reader.cpp) ----

// A directory read in batches straight from the kernel into a fixed buffer: no allocation,
// whatever the size of the directory. Linux's getdents64.
struct DirReader {
    int fd;                      // the open directory, -1 when closed
    unsigned char batch[32768];  // entries as the kernel gave them
    std::size_t length;          // bytes of batch in use
    std::size_t pos;             // next entry in batch
    unsigned long batchMark;     // directoryChanges() when the batch was read
};
struct DirEntry {
    const char* name;
    unsigned char type;          // DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...
    bool fresh;                  // read after the latest change this program made
};
// Opens path for reading its entries. 0, or the error number.
int dirOpen(DirReader* reader, const char* path);
// The next entry; false at the end or on a read error (*err then set, else 0).
bool dirNext(DirReader* reader, DirEntry* entry, int* err);
// Back to the first entry. 0, or the error number.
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
