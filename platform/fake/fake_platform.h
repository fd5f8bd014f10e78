// The deterministic fake behind platform.h, for scenario tests: an in-memory directory with
// stamps, scripted keys, a scripted decoder keyed by its first argument, a clock that moves only
// when the program sleeps, a folder of the program's own files, and a transcript of the console
// with intensity changes. Where the platforms differ it follows the rules of the POSIX or of the
// Windows backend, as the world chooses. Its files are named as on Linux (any length, case kept)
// and listed under DOS names by the backends' common rules (platform/common/name_view.h). Test
// code: it may use the library.
#pragma once

#include <csetjmp>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fake {

// A moment as tables write it, taken as UTC.
struct DateTime {
    int year, month, day;
    int hour, minute, second;
    int hundredths;
};
platform::Moment momentOf(const DateTime& t);

struct File {
    std::string name;  // real bare name in the current directory, or a full path
                       // (every directory of a path is there; none is listed)
    std::string content;
    DateTime stamp{2026, 12, 22, 9, 0, 0, 0};
    bool directory = false;
    bool hidden = false;
    bool executable = false;
    bool readOnly = false;       // deleting it is refused (EACCES)
    int openError = 0;           // opening it fails with this error number
    int readError = 0;           // reading it fails with this error number
    int closeError = 0;          // closing it fails with this error number
    bool special = false;        // no regular file: a FIFO or a device
    bool foreign = false;        // owned by another user and writable by others
    bool linkedForeign = false;  // a link of the user's own to a file owned by another
                                 // user and writable by others
};

// What one decoder run does: it answers the first matching run of its argument once.
struct DecoderRun {
    std::string arg;                   // the decoder's first argument
    int code = 0;                      // termination kind × 256 + exit code
    std::vector<File> writes;          // files written first; a year of 0 means the clock
    std::vector<std::string> removes;  // files deleted then, as another program would
    int startError = 0;                // the start fails with this error number
    bool writesOriginal = true;        // a 0 end of a part's decode without writes of its own
                                       // writes the original its header line names, as long
                                       // as the line says
};

constexpr int breakKey = -1;  // in keys: the break key is pressed at that read

// What happens while a watch waits, one event after another: once the program has waited afterMs
// since the event before (the first: since its first idle wait), the files arrive (written then,
// as another program writes them), a key is typed, or a stop is asked for.
struct Arrival {
    int afterMs = 0;
    std::vector<File> files = {};
    int key = 0;        // a key typed at the terminal (0: none)
    bool stop = false;  // a stop is asked for (SIGTERM)
};

// The rules of one backend where they differ: separators, the decoder's name, how a program is
// looked for, the command's name and the console's line end.
//   posix:   '/' and ':'; "7plus", found by its exact name and only when executable; "zwirb";
//            line end LF; "./" before a name read as an option
//   windows: '\' (and '/', ':' in paths) and ';'; "7PLUS.EXE", found regardless of case, any
//            file counting as a program; "ZWIRB"; line end CR LF; ".\" before such a name
enum class Rules { posix, windows };

// The folder of the program's own files (platform::stateFolder) follows the rule of the real
// backend over env: posix an absolute XDG_STATE_HOME + "/zwirbelhut", else HOME +
// "/.local/state/zwirbelhut"; windows LOCALAPPDATA + "\\Zwirbelhut". Its files are Files by full
// path; they last for one world, unless the next world is installed with keepState.
struct World {
    Rules rules = Rules::posix;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env{
        {"PATH", "/usr/bin"}, {"HOME", "/home/op"}, {"LOCALAPPDATA", "C:\\Users\\op\\AppData\\Local"}};
    std::string cwd = "/home/op/mail";
    std::vector<File> files;  // in listing order
    std::vector<int> keys;
    std::vector<DecoderRun> decoder;
    DateTime clock{2026, 12, 22, 10, 20, 30, 0};  // both clocks; sleepMs moves it on (in whole
                                                  // hundredths, the rest kept for the next sleep)
    platform::Moment stampStep = 1;               // 2 s for a FAT directory
    std::string breakAfter;                       // the break key is pressed once the console shows this
    std::string failAfter;                        // console writes fail once the console shows this
    int failErrno = 28;
    bool decoderInPath = true;                       // the decoder in PATH's first directory (/usr/bin/7plus)
    std::size_t aliasRoom = 0;                       // room for aliased files; 0: the full room
    bool watchSeesAll = true;                        // every change of the directory is reported; else
                                                     // arrivals wake no idle wait
    platform::LockState lock = platform::lockTaken;  // what taking the directory lock gives
    int lockError = 0;                               // its error number for lockRefused
    bool dirForeign = false;                         // the directory is writable by others, not sticky
    int stateError = 0;                              // stateFolder fails with this error number
    bool stateReadOnly = false;                      // fileCreate in the state folder fails (EACCES)
    bool keepState = false;                          // install keeps the files that lie in the state folder
                                                     // of the world before (the world's own files win)
    bool nextDay = false;                            // the same directory again: everything the world before
                                                     // left stays as it was, identities and all, and the
                                                     // files given arrive (replacing those of their names)
    bool displayEnglish = false;                     // windows: the user's display language is English
    std::vector<std::string> localesMissing;         // posix: locales not generated on this machine
    bool terminal = false;                           // standard input and output are a terminal
    std::vector<Arrival> arrivals;                   // while a watch waits; after the last one a wait
                                                     // that would go on for ever ends in a stop
};

struct Outcome {
    int status = -1;
    std::string transcript;             // "{H}" high, "{L}" low, "{R}" restored, the line end
                                        // of the rules ("\n" or "\r\n")
    std::string errors;                 // the error channel
    std::vector<std::string> calls;     // each decoder run: its arguments after the path
    std::vector<std::string> programs;  // each decoder run: the path it was started as
    std::vector<File> files;            // the directory at the end
    int keysLeft = 0;
};

// Makes the world the platform's state.
void install(const World& world);
// Writes a file of the current directory anew, stamped by the clock, as another program would:
// a file of that name is replaced, else the file is made.
void writeFile(File file);
// Writes the bytes of the file of exactly this name anew in place and sets its stamp back, as
// another program may: the same file, its stamp as it was, its change time moved on.
void rewriteKeepingStamp(const std::string& name, const std::string& content);
// Makes the file of exactly this name read-only (File::readOnly) or not, as its owner may.
void protect(const std::string& name, bool on);
// The place platformExit jumps back to, with the status stored for collect().
std::jmp_buf& exitPoint();
Outcome collect();

}  // namespace fake
