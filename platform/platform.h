// The one door between Zwirbelhut's logic and the operating system.
// Primitives with one meaning on every OS; each backend (posix/, win32/, fake/) implements all of
// them and nothing else. Every rule over them (the DOS names, walks, looking names up, text
// files) is written once, in platform/common/, and offered to the logic by platform/files.h and
// platform/text_files.h.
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

int argCount();                          // number of parameters, program name not counted
const char* argAt(int index);            // parameter 1..argCount(); never null for a valid index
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
// True where the decoder keeps a failed decode's index in a file of its own (".7ix") beside its
// metafile (".7mf"), as the Unix 7plus does; 7PLUS.EXE keeps it inside the metafile.
bool decoderIndexApart();

// The current directory as the platform names it ("/home/op/mail"). 0 or an error number; a
// directory too deep for capacity bytes gives 0 with an empty buffer.
int currentDirectory(char* buffer, std::size_t capacity);

enum FileKind : int { kindNone = 0, kindFile = 1, kindDirectory = 2, kindOther = 3, kindUnknown = 4 };
struct FileInfo {
    FileKind kind;
    bool executable;  // a regular file that this user may execute
};

// True when name has a directory part ('/' on POSIX; '\\', '/' or ':' on Windows), so it does
// not name an entry of the current directory by itself.
bool hasDirectoryPart(const char* name);
// True where the file system finds a name regardless of case (Windows): two entries of one
// directory never differ only in case there.
bool namesIgnoreCase();

// Looks at a path exactly as named, the way the system finds a program to start: a link is
// followed, a missing or unreadable path gives kindNone.
FileInfo programInfo(const char* path);

// ---- Entries of a directory -----------------------------------------------------------------
// The run works in the directory it started in, held by the system as the process's current
// directory, not by its path: a bare name and the directory "" mean it, and a rename or a
// replacement of its path changes nothing. POSIX resolves them from the process's own reference
// to the directory; Windows holds it open without delete sharing, so that it can be neither
// renamed nor removed meanwhile (under Wine a rename from the Linux side stays possible).
//
// A listing reads a directory's entries in the directory's own order, in storage the caller gives
// (a few KiB at least, the backend's bookkeeping included; a bigger buffer lets a backend read
// more at once). Nothing is looked at per entry: kind and hiddenness come as the listing tells
// them. An entry deleted before the listing was opened never comes; one made or deleted while it
// is open comes once or not at all. Several listings may be open at once.

struct Listing {
    std::intptr_t handle;   // the backend's; -1 when closed
    unsigned char* buffer;  // the caller's storage, the backend's to use
    std::size_t capacity;
};
constexpr Listing listing(unsigned char* buffer, std::size_t capacity) {
    return Listing{-1, buffer, capacity};
}
struct ListEntry {
    const char* name;  // the real name, bare (UTF-8); valid until the next call on the listing
    FileKind kind;     // kindUnknown where the listing does not tell (a link, say)
    bool hidden;       // hidden from users: POSIX a name that begins with '.', Windows the hidden
                       // or system attribute
};
// dir: "" the current directory, else a path ending in a separator ("/x/", "C:\\HAM\\", "A:").
// 0, or an error number (then the listing is closed). "." and ".." never come.
int listOpen(Listing* list, const char* dir);
// The next entry; false at the end or on an error (*err then set, else 0).
bool listNext(Listing* list, ListEntry* entry, int* err);
void listClose(Listing* list);

// The entry of exactly this name (a bare name in the current directory, or a path): its kind
// (a link followed; a dangling link is kindOther), whether it is hidden (as ListEntry::hidden),
// and its own spelling into spelling (capacity bytes): on POSIX the name's last part itself, on
// Windows the spelling the directory holds, found regardless of case but never through the
// volume's short name. 0 with kindNone when nothing has the name, or an error number.
struct EntryLook {
    FileKind kind;
    bool hidden;
};
int entryLook(const char* name, EntryLook* look, char* spelling, std::size_t capacity);

// Deletes the entry of exactly this name. A file this user may not write is protected (POSIX as
// rm has it, Windows the read-only attribute): nothing is deleted, an error number. 0 or an
// error number.
int fileRemove(const char* name);

// The error numbers of this system for: no such file; a name too long; too many files open; a
// handle that is not open.
int errorNotFound();
int errorNameTooLong();
int errorTooManyOpen();
int errorBadHandle();
// True for an error of the machine rather than of a file: no descriptor or memory left, an I/O
// error of the device (POSIX EMFILE, ENFILE, ENOMEM, EIO and their Windows kin).
bool errorOfTheMachine(int error);

// The word under which the decoder reads the file of exactly this name (real, as on a command
// line): the name itself where the decoder reads it, as it reads every name on POSIX. On
// Windows 7PLUS.EXE reads only what the ANSI code page carries: any other name gives
// nameNotTaken (below), and the file reaches it only through a link (Second names, below).
// 0, nameNotTaken, or an error number.
int decoderSpelling(const char* real, char* out, std::size_t capacity);

// ---- Reports of changes ---------------------------------------------------------------------
// A backend may say that nothing has been made or deleted in a directory since a moment: a
// watch is set on dir (as listOpen takes it), and asked later. Without such reports every
// answer is "maybe", which costs looks, never names.
void watchStart(const char* dir);
enum WatchReport : int {
    watchQuiet = 0,  // the system has said that nothing changed in the directory
    watchNames = 1,  // names may have been made or deleted in it (also: the reports overflowed)
    watchGone = 2,   // the directory itself may have been deleted (its identity may be another's)
};
// What the watch has seen since watchStart, the worst so far. Without reports: watchNames. A
// deletion by this process, and a change by a program it started and waited for, are reported
// at once (Windows counts every such end as a change); a change by another program may be
// reported a moment late (Windows). May cost a system call; ask it rarely.
int watchReport();
// True where every change of the directory the run works in passes through this machine's kernel,
// so the watch sees it: a local file system of a known type (POSIX by statfs: ext2/3/4, xfs, btrfs,
// f2fs, tmpfs, vfat, exfat, ntfs3; Windows a local fixed volume, GetDriveTypeW). False elsewhere
// (NFS, SMB, 9p, FUSE, overlay): then every walk lists the directory.
bool watchSeesAll();

// What makes a file the same file: its volume and number (POSIX device and inode, Windows volume
// serial and file ID), size, last-write and change time (ns). Two looks give equal identities only
// while nothing has replaced, rewritten or renamed another file onto the name; the change time
// moves with every change, also where a program sets the last-write time back.
struct FileIdentity {
    FileKind kind;  // kindNone when nothing has the name (the rest is 0)
    std::uint64_t volume;
    std::uint64_t file;
    std::int64_t size;
    Moment lastWrite;
    Moment changed;  // the change time; 0 where the file system keeps none
};
// Both name one and the same file (or directory), whatever has been done to it since.
inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.kind != kindNone && a.kind == b.kind && a.volume == b.volume && a.file == b.file;
}
// Both name the same file, and nothing has rewritten it in between. The change times count where
// both looks have one (an identity kept without it, as the memory keeps them, has 0).
inline bool sameFileUnchanged(const FileIdentity& a, const FileIdentity& b) {
    return sameFile(a, b) && a.size == b.size && a.lastWrite == b.lastWrite &&
           (a.changed == 0 || b.changed == 0 || a.changed == b.changed);
}
// The kind and identity of the file of exactly this name, a link followed to its target (a
// dangling link is kindOther). No case folding, no DOS name: give a real name (fileArgument).
// 0, also when nothing has the name; otherwise the error number of a look that failed.
int fileIdentity(const char* name, FileIdentity* identity);
// Deletes the file of this name only when it is the noted file, unchanged, judged on the file it
// holds, not on the name (POSIX: moved to a hidden name of its own first; Windows: held against
// writers, deleted through the handle); *removed tells. Another file that cannot go back under the
// name is set aside, its new name into kept ("" none). Protected (fileRemove): that error number.
int fileRemoveIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity);

// Who may change a directory entry and the directory that holds it.
struct Guarded {
    bool ownedByUserOrRoot;
    bool writableByOthers;  // group or others may write it (never so for a link itself)
    bool dirOwnedByUserOrRoot;
    bool dirWritableByOthers;  // group or others may write the directory
    bool dirSticky;            // only an entry's owner may remove or rename it
};
// Who may change the entry of exactly this name (a link itself) and, where it is a symbolic link,
// the file that would run: the one it reaches with every link followed, and that file's
// directory. known is false where the system keeps no such owners (Windows).
struct EntryGuard {
    bool known;
    Guarded entry;
    bool link;  // the entry is a symbolic link: target tells of what it reaches
    Guarded target;
};
// 0, or the error number of a look that failed (the entry, its directory, a link's target or
// the target's directory is not there).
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

constexpr int nameNotTaken = -1;

// ---- Second names for the decoder -----------------------------------------------------------
// 7PLUS.EXE takes its command line in the ANSI code page and spells the name it is given anew
// from its own directory search, so a file whose name that code page cannot carry it opens under
// no name at all, not even the volume's short name. Such a file of the current directory reaches
// it through a hard link beside it, under a plain 8.3 name of the program's own form: "ZWIRB$",
// two hexadecimal digits, any extension ("ZWIRB$00.p01"). The backend notes every link it makes,
// and every end of the program removes the links noted (platformExit; on Windows also the
// console's close, after ending the program started), so a link outlives only a killed run.
// POSIX: the decoder reads every name, so nothing is ever linked: linkBaseFree and linkMake
// refuse (ENOTSUP), and there is nothing to remove or sweep.

// A base of the links' form that no entry of the current directory begins with ("ZWIRB$00"),
// into base (capacity bytes, 9 at least). 0, errorNotFound() when every base is taken, or the
// error number of the search.
int linkBaseFree(char* base, std::size_t capacity);
// Makes link, a bare name that nothing holds, a second name of the file of the bare name existing
// (both in the current directory), and notes it. 0, or the error number: the file system keeps
// no hard links (FAT), no permission, the name taken, no file under existing, the notes full.
int linkMake(const char* existing, const char* link);
// Removes every link noted, each through a handle and only while it names the file it was made
// for and that file has another name (which keeps its read-only attribute too). The notes are
// empty after. 0, or the error number of the first link that stays, its name into stays
// (capacity bytes).
int linksRemove(char* stays, std::size_t capacity);
// The leftovers of a run that was killed: every entry of the current directory whose name has the
// links' form and whose file has another name besides is removed; the names of the others (the
// only name of their file: one the decoder made under a link's base, or a link whose other name
// is gone) go into left, each ended by a zero, the list by an empty name (names that do not fit
// are left out of it). 0, or the error number of the search.
int linksSweep(char* left, std::size_t capacity);

// ---- Text files -----------------------------------------------------------------------------

// Opens the regular file of exactly this name for reading, without blocking (a FIFO or device
// never holds the program up): another kind gives EINVAL (Windows: ERROR_BAD_FILE_TYPE), a
// directory EISDIR (Windows the same), and stays unread. *handle and its last-write time on
// success. 0 or an error number.
int fileOpenRead(const char* name, std::intptr_t* handle, Moment* lastWrite);
// Up to capacity bytes; *got 0 at the end (or where a read would block). 0 or an error number.
int fileRead(std::intptr_t handle, unsigned char* buffer, std::size_t capacity, std::size_t* got);
int fileClose(std::intptr_t handle);  // 0 or an error number

// ---- Time -----------------------------------------------------------------------------------
// Moments in nanoseconds since 1970-01-01 00:00 UTC: the fine clock, and the clock the file
// system stamps files with, so a file written once stampClockNow() has passed a moment never
// carries an older stamp.

// The fine clock (Linux CLOCK_REALTIME, Windows GetSystemTimePreciseAsFileTime): a file written
// before it was read never has a later stamp.
Moment clockNow();
// The clock files are stamped with (Linux the coarse real-time clock, Windows
// GetSystemTimeAsFileTime): it may lag clockNow() by up to a tick, never lead it.
Moment stampClockNow();
// The step in which the file system holding dir keeps stamps: 2 s on FAT, otherwise 1 ns.
Moment stampStep(const char* dir);
// Sleeps for about ms milliseconds (the fake moves its clock on by that much instead).
void sleepMs(int ms);
// The moment as the coder stamps files: the packed DOS date and time of the local time (date in
// the high 16 bits, seconds halved), as a file on this machine written at that moment carries
// it; 0 for a moment before 1980 or after 2107.
std::uint32_t dosStampOf(Moment moment);

// ---- Files of the program's own -------------------------------------------------------------
// Files the program keeps for itself lie outside the directories it works in. They are written
// beside their place and renamed into it, so a crash leaves the old or the new file.

// The folder that holds the program's memory, made (with its parents, for this user alone) where
// it is missing: POSIX $XDG_STATE_HOME/zwirbelhut (an absolute XDG_STATE_HOME only), else
// $HOME/.local/state/zwirbelhut; Windows %LOCALAPPDATA%\Zwirbelhut. The path into out, without a
// separator at its end. 0; errorNotFound() when the environment names no such folder; or the
// error number of a folder that cannot be made or is no directory.
int stateFolder(char* out, std::size_t capacity);
// Makes a new file of exactly this path for writing, readable and writable by this user alone;
// a name that is taken (a link too: it is never followed) gives EEXIST (Windows
// ERROR_FILE_EXISTS). *handle on success. 0 or an error number.
int fileCreate(const char* path, std::intptr_t* handle);
// Writes all length bytes (a short write is retried). 0 or an error number (ENOSPC and the like).
int fileWrite(std::intptr_t handle, const void* data, std::size_t length);
// Pushes what was written to the disk before a rename makes it the file (fsync,
// FlushFileBuffers). 0 or an error number. fileClose (Text files, below) closes it.
int fileCommit(std::intptr_t handle);
// Renames from onto to, replacing a file that stands under to in one step (rename(2),
// MoveFileExW with MOVEFILE_REPLACE_EXISTING). 0 or an error number.
int fileReplace(const char* from, const char* to);

// ---- Language -------------------------------------------------------------------------------
// The facts of the system that the choice of language (translate, platform/language.h) is made
// from, beside the environment:

// True where the system keeps a display language of its own, apart from the environment, and it
// is English: Windows the user's UI language; never on POSIX.
bool displayLanguageEnglish();
// True when the locale of this name (as LANG names it) can be used on this machine: POSIX where it
// is generated here, as setlocale finds it; Windows any name.
bool localeAvailable(const char* name);
// The English catalog (.mo bytes, their count into *size), null where there is none: POSIX the
// file en/LC_MESSAGES/zwirbelhut.mo under share/locale beside an installed bin/, or under locale/
// in the build folder, read once and kept; Windows built into the program.
const unsigned char* findEnglishCatalog(std::size_t* size);

// ---- Watching the working directory ---------------------------------------------------------
// A watch runs for days in one directory: it sleeps in one wait of the system until a change of
// the directory, a key at the terminal or a request to stop wakes it, and a request to stop lets
// it end cleanly, a program it started included.

// True where every change of the directory the run works in passes through this machine's kernel,
// so the watch sees it: a local file system of a known type (POSIX by statfs: ext2/3/4, xfs, btrfs,
// f2fs, tmpfs, vfat, exfat, ntfs3; Windows a local fixed volume, GetDriveTypeW). False elsewhere
// (NFS, SMB, 9p, FUSE, overlay): then every walk lists the directory.
bool watchSeesAll();

// True when standard input and standard output both are the user's terminal (Windows: the
// console), so that a question can be asked and answered there.
bool consoleIsTerminal();

// From now on the break key, SIGINT, SIGTERM and SIGHUP (Windows: Ctrl-C, Ctrl-Break and the
// console's close, log-off and shut-down) end nothing by themselves: each asks the program to
// stop. The request ends a key wait (readKey gives keyBreak) and an idle wait (idleStop), and
// breakPending() stays false. A program that programRunWait runs when the request comes is given
// stopGraceMs to end, then killed (its result: kind 2). A hang-up ignored at start stays ignored.
void stopOnRequest();
// True once a stop was asked for (after stopOnRequest).
bool stopRequested();
constexpr int stopGraceMs = 800;

// Sets the idle wait's reports on dir (as listOpen takes it): a name made, deleted or renamed, a
// file written, closed after writing or given other stamps. 0, or the error number where the
// system gives no reports there (idleWait then wakes for keys, the stop and its time-out alone).
int idleWatchOpen(const char* dir);
enum IdleWake : int {
    idleChange = 0,   // the directory reported a change (all its reports until now are taken)
    idleKey = 1,      // a key waits at the terminal: readKey takes it without blocking
    idleStop = 2,     // a stop was asked for
    idleTimeout = 3,  // the time ran out
    idleBlind = 4,    // the reports have ended (the directory was deleted, or the watch was
                      // taken away): no change will be reported any more
};
// Sleeps in one wait until one of IdleWake happens, at most timeoutMs (negative: no limit).
// Keys count only with withKeys, and only from a terminal of the foreground (which is switched to
// key reading while it waits and given back before the return).
int idleWait(int timeoutMs, bool withKeys);

// True when the file is the one standard output or standard error is written to (a log file),
// judged by its volume and file number.
bool isConsoleFile(const FileIdentity& file);

// The local date and time of a moment, to the second.
struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime localTimeOf(Moment moment);

// ---- Program start --------------------------------------------------------------------------

// How a started program ended.
enum ProgramEnd : int {
    endedNormally = 0,   // by itself, with an exit code
    endedByBreak = 1,    // by the break key
    endedOtherwise = 2,  // by another signal (Windows: any other end, a crash say)
};
struct ProgramResult {
    ProgramEnd kind;
    int exitCode;  // exit code (endedNormally), or 0
    bool unbound;  // the child could not be bound to end with this program and would outlive
                   // an early end of it (Windows 7, where this program itself runs in a job)
};
// Starts the program at path with argv (argv[0] is the path, null-terminated) in the current
// directory, without a shell, the arguments exactly as given (see fileArgument), with the terminal
// in its normal mode and the default break-key handling, bound to end with this program; this one
// ignores the break key while it waits. Blocks until the child has ended. 0 (result filled) or the
// error number of a failed start.
int programRunWait(const char* path, const char* const* argv, ProgramResult* result);

}  // namespace platform
