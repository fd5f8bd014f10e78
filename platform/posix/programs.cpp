// Starting a program on POSIX: posix_spawn without a shell, in the current directory, with the
// terminal in its normal mode and default signal handling for the child, while this program
// waits with the break key ignored. Reports results and error numbers; no heap, no exceptions.

#include <cerrno>
#include <csignal>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

extern char** environ;

namespace platform {

namespace {

// The most words a program gets, argv[0] included; more is E2BIG.
constexpr int maxWords = 64;

// The argv handed to the child.
char* words[maxWords + 1];

// The child's end as the logic counts it: exit code, break key, or another signal.
void fillResult(int status, ProgramResult* result) {
    if (WIFEXITED(status)) {
        *result = ProgramResult{0, WEXITSTATUS(status)};
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) {
        *result = ProgramResult{1, 0};
    } else {
        *result = ProgramResult{2, 0};
    }
}

}  // namespace

int runProgram(const char* path, const char* const* argv, ProgramResult* result) {
    int count = 0;
    while (argv[count] != nullptr) {
        if (count == maxWords) return E2BIG;
        count++;
    }
    // posix_spawn takes char* const[]; the words are not changed.
    for (int i = 0; i < count; i++) {
        words[i] = const_cast<char*>(argv[i]);
    }
    words[count] = nullptr;

    posix_spawnattr_t attr;
    int err = posix_spawnattr_init(&attr);
    if (err != 0) return err;
    sigset_t defaults;
    sigemptyset(&defaults);
    constexpr int childDefaults[] = {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP};
    for (int sig : childDefaults) sigaddset(&defaults, sig);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));

    // The decoder gets the terminal as it was found at start.
    posix::terminalForChild();
    // The break key and Ctrl-\ are the decoder's while it runs, as system(3) has it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction breakBefore {};
    struct sigaction quitBefore {};
    sigaction(SIGINT, &ignore, &breakBefore);
    sigaction(SIGQUIT, &ignore, &quitBefore);

    pid_t child = 0;
    err = posix_spawn(&child, path, nullptr, &attr, words, environ);
    posix_spawnattr_destroy(&attr);
    if (err == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR) {
                err = errno;
                break;
            }
        }
        if (err == 0) fillResult(status, result);
    }
    posix::terminalAfterChild();
    posix::noteDirectoryChange();
    sigaction(SIGINT, &breakBefore, nullptr);
    sigaction(SIGQUIT, &quitBefore, nullptr);
    return err;
}

}  // namespace platform
