// Starting a program on POSIX: vfork and exec without a shell, in the current directory, with the
// terminal in its normal mode, every signal at its default and none blocked for the child, which
// is bound to end with this program, while this program waits with the break key ignored; an
// ending signal that reaches it meanwhile is passed on to the child (childEndWith). Only
// async-signal-safe calls between vfork and exec. Results and error numbers; no heap, no exceptions.

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

extern char** environ;

namespace platform {

namespace {

// The most words a program gets, argv[0] included; more is E2BIG.
constexpr int maxWords = 64;

// The argv handed to the child (execve takes char* const[]; the words are not changed).
char* words[maxWords + 1];

// The running child, 0 when none; read by the ending signal handlers.
static_assert(sizeof(pid_t) <= sizeof(std::sig_atomic_t), "a pid must fit the handlers' flag");
volatile std::sig_atomic_t runningChild = 0;

// The signals a started program gets at their default, once known. An exec puts every caught
// signal back to its default by itself; only an ignored one stays ignored, so the child resets
// those alone: the ones ignored when the program began, and those it ignores itself.
sigset_t defaults;
sigset_t ignoredOnes;
bool defaultsKnown = false;

// The signals whose handlers end this program and so must know of the child at all times.
void endingSignals(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGHUP);
}

std::int64_t monotonicMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// In stop mode: waits for the child's end, and once a stop has been asked for, stopGraceMs at most
// before the child is killed. The stop signals and SIGCHLD wake the wait; outside it they are
// blocked, so none is missed. 0 or the error number.
int awaitWithStop(pid_t child) {
    sigset_t wake;
    sigset_t before;
    posix::stopSignals(&wake);
    sigaddset(&wake, SIGCHLD);
    sigprocmask(SIG_BLOCK, &wake, &before);
    sigset_t during = before;
    for (int sig = 1; sig < NSIG; sig++) {
        if (sigismember(&wake, sig) == 1) sigdelset(&during, sig);
    }
    int err = 0;
    bool killed = false;
    std::int64_t deadline = -1;
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (info.si_pid == child) break;
        struct timespec limit {};
        struct timespec* within = nullptr;
        if (posix::stopNoted() && !killed) {
            const std::int64_t now = monotonicMs();
            if (deadline < 0) deadline = now + stopGraceMs;
            if (now >= deadline) {
                kill(child, SIGKILL);
                killed = true;
                continue;
            }
            limit.tv_sec = static_cast<time_t>((deadline - now) / 1000);
            limit.tv_nsec = static_cast<long>((deadline - now) % 1000) * 1000000L;
            within = &limit;
        }
        ppoll(nullptr, 0, within, &during);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return err;
}

// Waits for the child's end without collecting it, so the child stays known to the handlers
// until it is forgotten under blocked ending signals; then collects it. 0 or the error number.
int waitForEnd(pid_t child, int* status) {
    int err = 0;
    siginfo_t info{};
    if (posix::stopMode()) {
        err = awaitWithStop(child);
    } else {
        while (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
            if (errno != EINTR) {
                err = errno;
                break;
            }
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
        *result = ProgramResult{endedNormally, WEXITSTATUS(status), false};
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) {
        *result = ProgramResult{endedByBreak, 0, false};
    } else {
        *result = ProgramResult{endedOtherwise, 0, false};
    }
}

// The child, from vfork to exec: killed by the system when parent's thread ends (PR_SET_PDEATHSIG;
// the program has that thread alone), the signals as a started program gets them, then the
// program at path; a failed exec writes its error number into report. Only async-signal-safe
// calls; every signal is blocked on the way in. Never returns.
[[noreturn]] void startChild(const char* path, pid_t parent, int report) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // This program may have ended before the binding was asked for: then nothing is started.
    if (getppid() != parent) _exit(127);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int sig = 1; sig < NSIG; sig++) {
        if (sigismember(&ignoredOnes, sig) == 1 && sigismember(&defaults, sig) == 1)
            sigaction(sig, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, words, environ);
    const int err = errno;
    while (write(report, &err, sizeof err) < 0 && errno == EINTR) {}
    _exit(127);
}

}  // namespace

namespace posix {

void childDefaults(bool hangupIgnored) {
    sigfillset(&defaults);
    if (hangupIgnored) sigdelset(&defaults, SIGHUP);
    sigemptyset(&ignoredOnes);
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction now {};
        if (sig != SIGKILL && sig != SIGSTOP && sigaction(sig, nullptr, &now) == 0 &&
            now.sa_handler == SIG_IGN) {
            sigaddset(&ignoredOnes, sig);
        }
    }
    // Ignored by this program itself: a closed pipe, and the break keys while the decoder runs.
    sigaddset(&ignoredOnes, SIGPIPE);
    sigaddset(&ignoredOnes, SIGINT);
    sigaddset(&ignoredOnes, SIGQUIT);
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
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    errno = keepErrno;
}

}  // namespace posix

int programRunWait(const char* path, const char* const* argv, ProgramResult* result) {
    int count = 0;
    while (argv[count] != nullptr) {
        if (count == maxWords) return E2BIG;
        count++;
    }
    for (int i = 0; i < count; i++) { words[i] = const_cast<char*>(argv[i]); }
    words[count] = nullptr;
    // Whatever this program ignores (SIGPIPE; the break key while it waits) is the default again.
    if (!defaultsKnown) {
        struct sigaction hangup {};
        posix::childDefaults(sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN);
    }
    // The child's report of a failed exec. An exec that works closes the child's end, so a read
    // that finds the end of the pipe means the program runs.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;

    // The decoder gets the terminal as it was found at start.
    posix::terminalForChild();
    // The break key and Ctrl-\ are the decoder's while it runs, as system(3) has it; in stop mode
    // the break key asks this program to stop, while the decoder runs too.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction breakBefore {};
    struct sigaction quitBefore {};
    const bool breakKept = posix::stopMode();
    if (!breakKept) sigaction(SIGINT, &ignore, &breakBefore);
    sigaction(SIGQUIT, &ignore, &quitBefore);

    // Every signal waits around the fork: no handler of this program runs in the child, and the
    // ending handlers know of the child from its first moment.
    sigset_t all;
    sigset_t maskBefore;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &maskBefore);
    const pid_t parent = getpid();
    // vfork: the child borrows this program's memory until its exec, so a start costs no copy of
    // the page tables; it runs startChild alone, on its own frames, and never returns.
    const pid_t child = vfork();
    if (child == 0) startChild(path, parent, report[1]);
    int err = child < 0 ? errno : 0;
    if (child > 0) runningChild = child;
    sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
    close(report[1]);
    if (child > 0) {
        int execError = 0;
        ssize_t got = -1;
        do { got = read(report[0], &execError, sizeof execError); } while (got < 0 && errno == EINTR);
        int status = 0;
        err = waitForEnd(child, &status);
        if (got == static_cast<ssize_t>(sizeof execError)) {
            err = execError;
        } else if (err == 0) {
            fillResult(status, result);
        }
    }
    close(report[0]);
    posix::terminalAfterChild();
    if (!breakKept) sigaction(SIGINT, &breakBefore, nullptr);
    sigaction(SIGQUIT, &quitBefore, nullptr);
    return err;
}

bool decoderIndexApart() { return true; }

}  // namespace platform
