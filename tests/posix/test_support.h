// Helpers for the POSIX backend's tests: temporary directories, files, processes with captured
// output, and a probe program on a pseudo-terminal. Test code only; the backend never uses it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zwirb_test {

// A fresh directory under the system's temporary directory, removed with all it holds.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }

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
    std::string before_;
};

void writeFile(const std::string& path, const std::string& content, mode_t mode = 0644);
std::string readFile(const std::string& path);

// Environment changes for a started process: a value, or nullopt to remove the variable.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct Captured {
    std::string out;
    std::string err;
    int status = -1;  // as waitpid gives it
};
// Runs argv with input as standard input (a file), collecting standard output and error.
Captured runCaptured(const std::vector<std::string>& argv, const std::string& input,
                     const EnvChanges& env = {});

// A program on the slave side of a fresh pseudo-terminal, as its controlling terminal.
class PtyProcess {
  public:
    PtyProcess(const std::vector<std::string>& argv, const EnvChanges& env = {});
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Waits until the terminal is out of line mode (the program sits in a key read).
    bool waitForKeyMode();
    void send(const std::string& bytes);
    // Waits until the output (CR removed) holds at least lines line ends, or text appears.
    bool waitForLines(std::size_t lines);
    bool waitForText(const std::string& text);
    // Waits for the end of the program; returns its waitpid status.
    int finish();
    // The terminal's mode as the program left it.
    struct termios mode() const;
    pid_t pid() const { return pid_; }
    // Everything the program wrote, CR removed.
    std::string output();

  private:
    bool drain(int timeoutMs);  // true when bytes came
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string output_;
};

// Lines of text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace zwirb_test
