// Test helper: the program the tests start through runProgram. Each mode shows one thing about
// how it was started, by its exit code, its ending signal or a file it writes.
//
//   exit N          end with code N
//   raise SIG       end by signal number SIG
//   break-both      send SIGINT to the parent and to itself, as a terminal's Ctrl-C does
//   break-parent    send SIGINT to the parent only, then end with 0 a little later
//   signals         0 when the ending, job-control and child signals are at their default and
//                   none is blocked
//   tty             0 when standard input is a terminal in its normal mode, 1 when not normal
//   raw             leave the terminal raw, as a coder's own key read does (no line editing, no
//                   echo, and no carriage return before a line end), then end with 0
//   wait-break      print "child-ready", then wait up to 10 s for a break (dies of it)
//   hold FILE       print "child-ready", wait up to 10 s for SIGTERM or SIGHUP; on one write
//                   "got SIG" into FILE, take 200 ms more, add " done" and end with 3
//   args OUT W...   write the words W... into OUT, each ended by a zero byte
//   fds FILE        write into FILE what each standard descriptor is: "null" (/dev/null),
//                   "closed", or "kept" (anything else); then end with 0
//   linger FILE     write its process id into FILE, then sleep 20 s and end with 0
//
// When ZWIRB_CHILD_MODE is set, its blank-separated words are the mode and its arguments and
// the command line is not looked at, so the probe can stand in for the coder, which is given a
// file name. ZWIRB_CHILD_ORIGINAL names a file the probe then writes first, as the coder writes
// a decoded file: under a name of its own, then renamed onto that name, as long as the header
// line of the file it is given says; a "*" in it stands for the base of that file (its first
// argument up to the first ".").

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "descriptor_kind.h"
#include "tests/standin_header.h"

namespace {

volatile std::sig_atomic_t endSignal = 0;
void noteEnd(int sig) { endSignal = sig; }

void writeNote(const char* path, const std::string& text) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, text.data(), text.size()) < 0) std::perror("note");
    close(fd);
}

int run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    const char* mode = std::getenv("ZWIRB_CHILD_MODE");
    if (mode == nullptr) return run(argc, argv);
    if (const char* given = std::getenv("ZWIRB_CHILD_ORIGINAL")) {
        std::string original = given;
        const std::size_t star = original.find('*');
        if (star != std::string::npos && argc > 1) {
            const std::string file = argv[1];
            original.replace(star, 1, file.substr(0, file.find('.')));
        }
        // As long as the header line of the file given says, so the original is whole.
        long length = 0;
        if (argc > 1) {
            std::ifstream part(argv[1], std::ios::binary);
            partOriginal(part, true, &length);
        }
        const std::string temporary = original + ".7mf";
        writeNote(temporary.c_str(), decodedContent("decoded\n", length));
        if (std::rename(temporary.c_str(), original.c_str()) != 0) std::perror("rename");
    }
    std::vector<std::string> words;
    std::istringstream in(mode);
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<char*> args = {argv[0]};
    for (auto& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    return run(static_cast<int>(words.size() + 1), args.data());
}

namespace {

int run(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "exit") == 0 && argc == 3) return std::atoi(argv[2]);
    if (std::strcmp(what, "raise") == 0 && argc == 3) {
        std::raise(std::atoi(argv[2]));
        return 100;
    }
    if (std::strcmp(what, "break-both") == 0) {
        kill(getppid(), SIGINT);
        std::raise(SIGINT);
        return 100;
    }
    if (std::strcmp(what, "break-parent") == 0) {
        kill(getppid(), SIGINT);
        usleep(100 * 1000);
        return 0;
    }
    if (std::strcmp(what, "signals") == 0) {
        const int signals[] = {SIGINT,  SIGQUIT, SIGPIPE, SIGTERM, SIGHUP,
                               SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
        for (int sig : signals) {
            struct sigaction act {};
            sigaction(sig, nullptr, &act);
            if (act.sa_handler != SIG_DFL) return 10 + sig;
        }
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        for (int sig = 1; sig < NSIG; sig++) {
            if (sigismember(&blocked, sig) == 1) return 100 + sig;
        }
        return 0;
    }
    if (std::strcmp(what, "tty") == 0) {
        struct termios mode {};
        if (tcgetattr(0, &mode) != 0) return 2;
        const tcflag_t found = ICANON | ECHO | ECHOCTL;
        return (mode.c_lflag & found) == found ? 0 : 1;
    }
    if (std::strcmp(what, "raw") == 0) {
        struct termios mode {};
        if (tcgetattr(0, &mode) != 0) return 2;
        mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        return tcsetattr(0, TCSANOW, &mode) == 0 ? 0 : 3;
    }
    if (std::strcmp(what, "hold") == 0 && argc == 3) {
        struct sigaction act {};
        act.sa_handler = noteEnd;
        sigemptyset(&act.sa_mask);
        sigaction(SIGTERM, &act, nullptr);
        sigaction(SIGHUP, &act, nullptr);
        std::printf("child-ready\n");
        std::fflush(stdout);
        for (int i = 0; i < 1000 && endSignal == 0; i++) usleep(10 * 1000);
        if (endSignal == 0) return 0;
        std::string note = "got " + std::to_string(endSignal);
        writeNote(argv[2], note);
        usleep(200 * 1000);
        writeNote(argv[2], note + " done");
        return 3;
    }
    if (std::strcmp(what, "wait-break") == 0) {
        std::printf("child-ready\n");
        std::fflush(stdout);
        for (int i = 0; i < 100; i++) usleep(100 * 1000);
        return 0;
    }
    if (std::strcmp(what, "fds") == 0 && argc == 3) {
        using zwirb_test::descriptorKind;
        writeNote(argv[2],
                  std::string(descriptorKind(0)) + " " + descriptorKind(1) + " " + descriptorKind(2));
        return 0;
    }
    if (std::strcmp(what, "linger") == 0 && argc == 3) {
        writeNote(argv[2], std::to_string(getpid()));
        for (int i = 0; i < 200; i++) usleep(100 * 1000);
        return 0;
    }
    if (std::strcmp(what, "args") == 0 && argc >= 3) {
        int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return 3;
        for (int i = 3; i < argc; i++) {
            if (write(fd, argv[i], std::strlen(argv[i]) + 1) < 0) return 4;
        }
        close(fd);
        return 0;
    }
    return 64;
}

}  // namespace
