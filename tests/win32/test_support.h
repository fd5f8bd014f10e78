// Helpers for the Windows tests under Wine: UTF-8 and UTF-16, temporary directories, files,
// programs started with their output taken through files (never pipes), and the console that
// the tests run on. Test code only; the backend never uses it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win_test {

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& text);

// The folder of the running test program, and a path given relative to it ("../../zwirb.exe").
std::string besideTest(const std::string& relative);

// A fresh directory under the system's temporary folder, removed with all it holds.
class TempDir {
  public:
    explicit TempDir(const std::string& tail = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// Makes dir the current directory for the lifetime of the object.
class InDirectory {
  public:
    explicit InDirectory(const std::string& dir);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

  private:
    std::wstring before_;
};

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool exists(const std::string& path);
// The names in dir, sorted (directories too).
std::vector<std::string> namesIn(const std::string& dir);
// The file's last-write time set to this UTC moment, in 100 ns steps since 1601.
void setWriteTime(const std::string& path, unsigned long long fileTime);

// Environment changes for a started program: a value, or nullopt to remove the variable.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Captured {
    std::string out;
    std::string err;
    DWORD code = 0;  // exit code
    bool timedOut = false;
};
// Starts program with the whole command line as given, in dir ("" for the current one), input
// as its standard input (a file), output and error into files, on this console.
Captured runCaptured(const std::string& program, const std::string& commandLine, const std::string& input,
                     const EnvChanges& env = {}, const std::string& dir = "", DWORD timeoutMs = 60000);
// The same, started without waiting; finish() waits and collects.
class Started {
  public:
    Started(const std::string& program, const std::string& commandLine, const EnvChanges& env = {},
            const std::string& input = "", const std::string& dir = "");
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    // Waits until the output holds text; false after timeoutMs.
    bool waitForOutput(const std::string& text, DWORD timeoutMs = 20000);
    Captured finish(DWORD timeoutMs = 20000);

  private:
    TempDir files_;
    PROCESS_INFORMATION process_{};
    bool running_ = false;
    std::string startError_;
};

// The console of the tests (the one Wine gives a program on a terminal): its screen and its
// input, opened by name, so they are the console's whatever the standard handles are.
HANDLE consoleOutput();
HANDLE consoleInput();
// Ctrl-C goes to every program of this console; this program passes over it.
void ignoreBreakKeyHere();

// Lines of text, without their line ends (CR LF or LF).
std::vector<std::string> splitLines(const std::string& text);

// A part of a set as 7PLUS writes it: its header line, then a code line.
std::string partText(const std::string& original, int number = 1, int count = 1);
// The same, as a line of the stand-in's script writes it ("\n" for each line end).
std::string scriptedPart(const std::string& original, int number, int count);

}  // namespace win_test
