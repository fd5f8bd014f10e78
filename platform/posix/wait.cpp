// The idle wait of a watch on POSIX: one ppoll over an inotify descriptor of its own on the
// working directory and, where asked, the terminal; the stop signals (SIGTERM, SIGHUP, SIGINT)
// are blocked everywhere but inside that ppoll, so a request that comes just before the wait
// still ends it. Linux only; no heap, no exceptions, no messages.
//
// Reports taken as a change: IN_CREATE, IN_DELETE, IN_MOVED_FROM, IN_MOVED_TO (names), IN_MODIFY,
// IN_CLOSE_WRITE (contents), IN_ATTRIB (stamps, modes), IN_MOVE_SELF and IN_Q_OVERFLOW (reports
// lost: anything may have changed). IN_IGNORED ends the reports (the directory was deleted or its
// file system unmounted): the wait says so once.

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <ctime>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

constexpr int keyboardFd = 0;

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_ONLYDIR;

struct WaitState {
    int notifyFd;     // -1: no reports
    int watch;        // the directory's watch on it, -1: none
    bool blind;       // the reports have ended
    bool blindTold;   // ... and the wait has said so
    bool keysGone;    // the terminal hung up: keys are not waited for any more
    bool stopMode;    // stopOnRequest was called
    bool hangupKept;  // a hang-up ignored at start stays ignored
};
WaitState wait{-1, -1, false, false, false, false, false};

// Set by the stop handler; never cleared.
volatile std::sig_atomic_t stopFlag = 0;

void onStopSignal(int) { stopFlag = 1; }
// SIGCHLD is caught (not left at its default), so that a wait for the child wakes at its end.
void onChild(int) {}

void catchSignal(int sig, void (*handler)(int)) {
    struct sigaction act {};
    act.sa_handler = handler;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;
    sigaction(sig, &act, nullptr);
}

// Takes every report the kernel holds; true when one of them is a change.
bool drain() {
    alignas(struct inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = read(wait.notifyFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return changed;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                changed = true;
            } else if (event->wd != wait.watch) {
                continue;
            } else if ((event->mask & IN_IGNORED) != 0) {
                wait.blind = true;
                wait.watch = -1;
            } else {
                changed = true;
            }
        }
    }
}

std::int64_t monotonicMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

namespace posix {

bool stopMode() { return wait.stopMode; }
bool stopNoted() { return stopFlag != 0; }

void stopSignals(sigset_t* set) {
    sigemptyset(set);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGINT);
    if (!wait.hangupKept) sigaddset(set, SIGHUP);
}

}  // namespace posix

bool consoleIsTerminal() { return isatty(0) == 1 && isatty(1) == 1; }

bool isConsoleFile(const FileIdentity& file) {
    for (int fd = 1; fd <= 2; fd++) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_dev) == file.volume &&
            static_cast<std::uint64_t>(st.st_ino) == file.file) {
            return true;
        }
    }
    return false;
}

void stopOnRequest() {
    if (wait.stopMode) return;
    struct sigaction hangup {};
    wait.hangupKept = sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN;
    catchSignal(SIGTERM, onStopSignal);
    catchSignal(SIGINT, onStopSignal);
    if (!wait.hangupKept) catchSignal(SIGHUP, onStopSignal);
    catchSignal(SIGCHLD, onChild);
    wait.stopMode = true;
}

bool stopRequested() { return stopFlag != 0; }

int idleWatchOpen(const char* dir) {
    if (wait.notifyFd < 0) wait.notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (wait.notifyFd < 0) return errno;
    if (wait.watch >= 0) inotify_rm_watch(wait.notifyFd, wait.watch);
    wait.watch = inotify_add_watch(wait.notifyFd, dir[0] == '\0' ? "." : dir, watchedEvents);
    if (wait.watch < 0) return errno;
    drain();
    wait.blind = false;
    wait.blindTold = false;
    return 0;
}

int idleWait(int timeoutMs, bool withKeys) {
    sigset_t stops;
    sigset_t before;
    posix::stopSignals(&stops);
    sigprocmask(SIG_BLOCK, &stops, &before);
    sigset_t during = before;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        if (sigismember(&stops, sig) == 1) sigdelset(&during, sig);
    }
    sigdelset(&during, SIGCHLD);
    // Keys only from the terminal of the foreground, read key by key while the wait lasts.
    bool keys = withKeys && !wait.keysGone && posix::terminalOurs() && posix::terminalEnterKeyMode() == 0;
    const std::int64_t deadline = timeoutMs >= 0 ? monotonicMs() + timeoutMs : 0;
    int result = idleTimeout;
    for (;;) {
        if (stopFlag != 0) {
            result = idleStop;
            break;
        }
        if (wait.blind && !wait.blindTold) {
            wait.blindTold = true;
            result = idleBlind;
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        const bool reports = wait.notifyFd >= 0 && wait.watch >= 0;
        if (reports) fds[count++] = pollfd{wait.notifyFd, POLLIN, 0};
        if (keys) fds[count++] = pollfd{keyboardFd, POLLIN, 0};
        struct timespec limit {};
        if (timeoutMs >= 0) {
            const std::int64_t left = deadline - monotonicMs();
            if (left <= 0) break;
            limit.tv_sec = static_cast<time_t>(left / 1000);
            limit.tv_nsec = static_cast<long>(left % 1000) * 1000000L;
        }
        const int ready = ppoll(fds, count, timeoutMs >= 0 ? &limit : nullptr, &during);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) break;
        if (reports && fds[0].revents != 0 && drain()) {
            result = idleChange;
            break;
        }
        if (keys && fds[count - 1].revents != 0) {
            if ((fds[count - 1].revents & POLLIN) != 0) {
                result = idleKey;
                break;
            }
            // A terminal that hung up has no keys for the rest of the watch.
            wait.keysGone = true;
            keys = false;
            posix::terminalRestore();
        }
    }
    if (keys) posix::terminalRestore();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
}

}  // namespace platform
