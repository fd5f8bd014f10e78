// Helpers for the POSIX backend's tests; see test_support.h.

#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zwirb_test {

namespace {

// Runs programs for the tests in a forked child, either with output captured through pipes or on a
// pseudo-terminal, and supplies the scratch directories and files they work on. Both launchers
// apply the environment changes and then exec in the child, so the test process keeps its own
// environment. On the terminal, waiting and reading are one activity: each wait loop drains the
// master into output_ until its condition holds or the shared time limit passes. finish() reaps
// the child, after which the destructor has just the master to close.
constexpr int waitLimitMs = 10000;

void applyEnv(const EnvChanges& env) {
    for (const auto& [name, value] : env) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

// The words point into argv's own strings, which stay alive until exec replaces the process. execv
// does no PATH search, so the first word must be a path. A failed exec shows up as exit code 127,
// and _exit keeps the forked copy from running the test program's exit handlers.
[[noreturn]] void execOrDie(const std::vector<std::string>& argv) {
    std::vector<char*> words;
    for (const auto& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    // A probe that dumps core on SIGQUIT must not litter the test directory.
    struct rlimit noCore {
        0, 0
    };
    setrlimit(RLIMIT_CORE, &noCore);
    execv(words[0], words.data());
    _exit(127);
}

bool elapsed(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(waitLimitMs);
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zwirb-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// before_ is saved before the change. Declared after a TempDir, this object is destroyed first, so
// the directory is left before it is removed.
InDirectory::InDirectory(const std::string& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
}

void writeFile(const std::string& path, const std::string& content, mode_t mode) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + path);
        out << content;
    }
    // Done once the stream is closed, so even mode 0000 cannot hinder the write; chmod also sets
    // the bits regardless of the umask.
    chmod(path.c_str(), mode);
}

// A file that cannot be opened reads as an empty string, which lets callers poll for a note not
// yet written.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // An unterminated last line counts, but a final line end adds no empty one: "a\n\nb" gives
    // "a", "", "b", and "a\n" gives just "a".
    if (!line.empty()) lines.push_back(line);
    return lines;
}

Captured runCaptured(const std::vector<std::string>& argv, const std::string& input, const EnvChanges& env) {
    TempDir scratch;
    writeFile(scratch.at("input"), input);
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(scratch.at("input").c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        applyEnv(env);
        execOrDie(argv);
    }
    // While the parent held a write end, read would never report the end of output.
    close(out[1]);
    close(err[1]);
    Captured result;
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        // The limit applies to each silence, not to the whole run. Polling both pipes together
        // keeps a child from blocking on one while the other is awaited.
        if (poll(fds, 2, waitLimitMs) <= 0) break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors.
                fds[i].fd = -1;
                open--;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    waitpid(pid, &result.status, 0);
    return result;
}

PtyProcess::PtyProcess(const std::vector<std::string>& argv, const EnvChanges& env) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        applyEnv(env);
        execOrDie(argv);
    }
}

PtyProcess::~PtyProcess() {
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
}

// False means either nothing came in time or the read failed or ended, so looping on drain(0)
// stops in both cases.
bool PtyProcess::drain(int timeoutMs) {
    struct pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    for (ssize_t i = 0; i < got; i++) {
        if (buffer[i] != '\r') output_ += buffer[i];
    }
    // After the slave side has closed the master reads EIO at once; do not spin on it.
    if (got <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return got > 0;
}

bool PtyProcess::waitForKeyMode() {
    auto start = std::chrono::steady_clock::now();
    while (!elapsed(start)) {
        struct termios now = mode();
        if ((now.c_lflag & ICANON) == 0) return true;
        drain(1);
    }
    return false;
}

void PtyProcess::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = write(master_, bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("write to pty failed");
        }
        done += static_cast<std::size_t>(got);
    }
}

// Counts from the start of all output, not from the previous call.
bool PtyProcess::waitForLines(std::size_t lines) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        std::size_t seen = 0;
        for (char c : output_) seen += c == '\n' ? 1 : 0;
        if (seen >= lines) return true;
        if (elapsed(start)) return false;
        drain(20);
    }
}

bool PtyProcess::waitForText(const std::string& text) {
    auto start = std::chrono::steady_clock::now();
    while (output_.find(text) == std::string::npos) {
        if (elapsed(start)) return false;
        drain(20);
    }
    return true;
}

int PtyProcess::finish() {
    int status = -1;
    auto start = std::chrono::steady_clock::now();
    // Draining while waiting keeps a child that writes a lot from blocking on a full terminal
    // buffer.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (elapsed(start)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        drain(10);
    }
    // Stops the destructor from signalling a process id that has been reaped and may be reused.
    ended_ = true;
    while (drain(0)) {}
    return status;
}

struct termios PtyProcess::mode() const {
    struct termios now {};
    tcgetattr(master_, &now);
    return now;
}

std::string PtyProcess::output() {
    while (drain(0)) {}
    return output_;
}

}  // namespace zwirb_test
