// Helpers of the end-to-end tests: a fresh sandbox directory per case, files put into it with
// chosen ages, and the built zwirb run in it on pipes or on a pseudo-terminal, with the stand-in
// decoder alone on PATH. Test code only; nothing here knows how the program works inside.
#pragma once

#include <string>
#include <vector>

namespace e2e {

constexpr int kOld = 3600;  // age in seconds of a file that lay in the directory before the run

std::string fileContent(const std::string& path);  // whole file as bytes; "" when unreadable

// What a case puts into the working directory: a file NAME holding TEXT, aged by AGE seconds.
struct FileSpec {
    std::string name;
    std::string text;
    int age = kOld;
};
FileSpec text(const std::string& name, const std::string& content, int age = kOld);
// Writes CONTENT to the file PATH, its time stamp AGE seconds back.
void writeFile(const std::string& path, const std::string& content, int age = kOld);

// Files as the Unix 7PLUS writes them, made by the tests themselves: LF line ends and the header
// lines in the coder's own columns. ORIGINAL is the encoded file's name as the headers carry it
// (upper case, 8.3), SIZE its length in bytes. The code lines between the headers only look like
// the coder's (8-bit characters); the stand-in decoder reads none of them.
// STAMP is the hex number of the parts' last lines, the original's stamp as the coder writes it.
std::string partText(const std::string& original, int part, int parts, long size = 6000,
                     const std::string& stamp = "FE005D966938");
// A correction file BASE.COR and an error report BASE.ERR for damaged lines of part 2 of a set.
std::string correctionText(const std::string& original, long size = 6000, int parts = 3);
std::string errorReportText(const std::string& original, long size = 6000, int parts = 3);
// The parts BASE.p01, BASE.p02 ... of a set of PARTS, or BASE.7pl when PARTS is 1.
std::vector<FileSpec> partSet(const std::string& base, const std::string& original, int parts,
                              long size = 6000, int age = kOld);
// An original as long as a header line says: the text, repeated to SIZE bytes.
std::string wholeOriginal(const std::string& text, long size);
// A stand-in script line by which the call KEY writes CONTENT (any bytes but "\\n") to DEST.
std::string standinWrites(const std::string& key, const std::string& dest, const std::string& content);

// Output of a piped run as the expectations write it: a highlighted message (a line end before
// it, none of the escape codes), the stand-in's own lines, and the announcement of a decode.
inline std::string msg(const std::string& text) { return "\n" + text + "\n"; }
inline std::string coder(const std::string& args) { return "7plus stand-in: " + args + "\n"; }
inline std::string wrote(const std::string& name) { return "  written: " + name + "\n"; }
inline std::string ended(int code) { return "  exit " + std::to_string(code) + "\n"; }
inline std::string decoding(const std::string& base) { return msg("Decodieren von " + base + ".Pxx"); }

// A temporary root holding work/ (the run's current directory) and aux/ (the stand-in's script
// and log, and odd decoder files), removed again at the end of the case.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string work;  // real path, as getcwd reports it
    std::string aux;

    void put(const FileSpec& file) const;
    void putExecutable(const std::string& path, const std::string& content, bool runnable) const;
    std::vector<std::string> names() const;  // everything in work/, sorted
    // The given names in the order in which the directory lists them.
    std::vector<std::string> listingOrder(const std::vector<std::string>& names) const;
    // Each call of the stand-in as "ARG|ARG|..."; a call made elsewhere than in work/ is
    // prefixed with "[cwd] " so the difference shows.
    std::vector<std::string> decoderCalls() const;
};

// Replaces every {KEY} of the pairs in text.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& keys);

struct RunSetup {
    std::vector<std::string> args;
    std::string path;                   // PATH of the run
    std::string script;                 // stand-in script ("" for none)
    std::string input;                  // bytes on standard input (pipe runs)
    std::vector<std::string> extraEnv;  // NAME=VALUE
    bool stdoutToFull = false;          // standard output on /dev/full
    int asUser = -1;                    // run under this user and group id (needs root); -1: as we are
    std::string program;                // another build of zwirb to run ("" the one built)
    std::string outputFile;             // Background: standard output and error into this file, not a pipe
};

struct KeyStep {
    std::string waitFor;  // text that must appear in the output after the previous step's
    std::string keys;     // then these bytes are typed ("" types nothing)
};

struct Result {
    std::string out;  // standard output (pipe) or the terminal's output, CR LF as LF
    std::string err;  // standard error (pipe runs)
    int status = -1;  // exit status, or 128 + signal number after an end by a signal
    bool timedOut = false;
    std::string stepsLeft;  // the first key step whose text never came
};

// The PATH this test was started with ("/usr/bin:/bin" without one): a coder installed as a
// script finds its interpreter along it.
std::string userPath();

Result runPiped(const Sandbox& box, const RunSetup& run);
// Runs PROGRAM (a path) with ARGS in the folder DIR, with empty standard input and a bare
// environment (the user's PATH, HOME=DIR); out holds its standard output and error together.
Result runProgram(const std::string& dir, const std::string& program, const std::vector<std::string>& args);
Result runOnTerminal(const Sandbox& box, const RunSetup& run, const std::vector<KeyStep>& steps);

// zwirb started in the background on pipes, as a watch runs: its standard input a pipe that stays
// open, its output read as it comes. The destructor kills what still runs.
class Background {
  public:
    Background(const Sandbox& box, const RunSetup& run);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    // Waits until the output (standard output and error together) holds text after what earlier
    // waits found; false after timeoutMs.
    bool waitFor(const std::string& text, int timeoutMs = 20000);
    // Waits until the output has not grown for quietMs; false after timeoutMs.
    bool waitQuiet(int quietMs, int timeoutMs = 30000);
    std::string output();
    void signal(int sig);
    // Waits for the end (killing zwirb after timeoutMs) and gives what it did.
    Result finish(int timeoutMs = 20000);
    int pid() const { return pid_; }

  private:
    struct Shared;
    Shared* shared_;
    int pid_ = -1;
    int input_ = -1;
    std::size_t searchFrom_ = 0;
    bool finished_ = false;
};

// Splits off the first three lines; true when they are the program's framed banner.
bool splitBanner(const std::string& out, std::string* rest);
// Terminal output with each change of intensity shown as <H> (high), <L> (low) or <0> (reset),
// written where a character is next shown in it, so switches without output between vanish.
std::string renderTerminal(const std::string& raw);

// The closing report for the decoded and the undecodable base names; on a terminal with the
// markers of renderTerminal.
std::string report(const std::vector<std::string>& decoded, const std::vector<std::string>& failed,
                   bool terminal = false);
// A section of the findings after the report: its heading, its lines, a blank line; on a
// terminal the lines between <H> and <L>.
std::string findings(const std::string& heading, const std::vector<std::string>& lines,
                     bool terminal = false);
// The sections most runs show: the file each decode wrote ("LOGBOOK.Pxx: logbook.dat"), the parts
// of each set that could not be decoded ("LOGBOOK.DAT: 3 von 3 Teilen"), and the count of files
// "/k" deleted.
std::string filesWritten(const std::vector<std::string>& lines, bool terminal = false);
std::string incomplete(const std::vector<std::string>& lines, bool terminal = false);
std::string deleted(int count);

}  // namespace e2e

// ---- Runs started by the job shell ----
// The job shell (tests/posix/job_shell.cpp) starts zwirb as a user's shell would, under start
// conditions given as its options ("-close 1", "-ignore 17", "-block 15", "-echoctl"); on a
// terminal as a foreground job that Ctrl-Z stops and "fg" brings back.

#include <termios.h>

namespace e2e {

struct ShellStep {
    std::string waitFor;  // text that must appear in the output after the previous step's
    std::string keys;     // then these bytes are typed once the terminal is in key mode, or
    int signal = 0;       // this signal is sent to zwirb alone, or
    bool fg = false;      // zwirb, stopped, is brought back as "fg" does
};

struct ShellResult {
    Result result;      // out: the terminal's output, CR LF as LF
    std::string raw;    // the terminal's output as it came
    termios endMode{};  // the terminal's mode after the run
};

// On a pseudo-terminal of 80 x 24, the steps taken in order.
ShellResult runInShell(const Sandbox& box, const RunSetup& run, const std::vector<std::string>& options,
                       const std::vector<ShellStep>& steps);
// Off a terminal: run.input from a file, standard output and error into files.
Result runPipedInShell(const Sandbox& box, const RunSetup& run, const std::vector<std::string>& options);

}  // namespace e2e
