// Starting a program on POSIX: posix_spawn without a shell, in the current directory, with the
// terminal in its normal mode, every signal at its default and none blocked for the child, while
// this program waits with the break key ignored. An ending signal that reaches this program
// meanwhile is passed on to the child, which is waited for (childEndWith). Reports results and
// error numbers; no heap, no exceptions.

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

// The running child, 0 when none; read by the ending signal handlers.
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t), "a pid must fit the handlers' flag");
volatile std::sig_atomic_t runningChild = 0;

// The signals a started program gets at their default, once known.
sigset_t defaults;
bool defaultsKnown = false;

// The signals whose handlers end this program and so must know of the child at all times.
void endingSignals(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGHUP);
}

// Waits for the child's end without collecting it, so the child stays known to the handlers
// until it is forgotten under blocked ending signals; then collects it. 0 or the error number.
int waitForEnd(pid_t child, int* status) {
    int err = 0;
    siginfo_t info {};
    while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            err = errno;
            break;
        }
    }
    sigset_t ending;
    sigset_t before;
    endingSignals(&ending);
    sigprocmask(SIG_BLOCK, &ending, &before);
    runningChild = 0;
    while (waitpid(child, status, 0) < 0) {
        if (errno != EINTR) {
            if (err == 0) err = errno;
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return err;
}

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

namespace posix {

void childDefaults(bool hangupIgnored) {
    sigfillset(&defaults);
    if (hangupIgnored) sigdelset(&defaults, SIGHUP);
    defaultsKnown = true;
}

void childEndWith(int sig) {
    pid_t child = runningChild;
    if (child <= 0) return;
    int keepErrno = errno;
    kill(child, sig);
    // A stopped child would never see it.
    kill(child, SIGCONT);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    errno = keepErrno;
}

}  // namespace posix

int programRunWait(const char* path, const char* const* argv, ProgramResult* result) {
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
    // Whatever this program ignores (SIGPIPE; the break key while it waits) is the default again.
    if (!defaultsKnown) {
        struct sigaction hangup {};
        posix::childDefaults(sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN);
    }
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

    sigset_t ending;
    sigset_t maskBefore;
    endingSignals(&ending);
    sigprocmask(SIG_BLOCK, &ending, &maskBefore);
    pid_t child = 0;
    err = posix_spawn(&child, path, nullptr, &attr, words, environ);
    if (err == 0) runningChild = child;
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
    posix_spawnattr_destroy(&attr);
    if (err == 0) {
        int status = 0;
        err = waitForEnd(child, &status);
        if (err == 0) fillResult(status, result);
    }
    posix::terminalAfterChild();
    sigaction(SIGINT, &breakBefore, nullptr);
    sigaction(SIGQUIT, &quitBefore, nullptr);
    return err;
}

}  // namespace platform
