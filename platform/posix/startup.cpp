// Program start and end on POSIX: the standard descriptors, the parameters, the environment, the
// break flag, and every signal disposition the program relies on, set at start whatever the
// parent left. Reports only; no program messages, no heap, no exceptions. The only ending done
// here is the one asked for (platformExit) or by a signal.

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/common/language.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// The parameters as main() got them.
int savedArgc = 0;
char** savedArgv = nullptr;

// Set by the SIGINT handler; read by readKey and breakPending. Never cleared: a break ends the
// run, so it stays pending for every later question.
volatile std::sig_atomic_t breakFlag = 0;

// A standard descriptor that the parent left closed would be taken by the next file this
// program opens (the walk's directory would become the keyboard or the console), and the
// decoder would write its messages into whatever it opens first. Each closed one is opened on
// /dev/null: a closed input is then at its end, a closed output takes everything away.
void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0 || opened == fd) continue;
        dup2(opened, fd);
        close(opened);
    }
}

// Installs handler for sig; blockOthers keeps every other signal out while it runs.
void install(int sig, void (*handler)(int), bool blockOthers) {
    struct sigaction act {};
    act.sa_handler = handler;
    if (blockOthers) {
        sigfillset(&act.sa_mask);
    } else {
        sigemptyset(&act.sa_mask);
    }
    // No SA_RESTART: a blocking key read must come back with EINTR when the break key is hit.
    act.sa_flags = 0;
    sigaction(sig, &act, nullptr);
}

// From a handler of sig: takes the signal's default action (ending or stopping the program).
void raiseByDefault(int sig) {
    install(sig, SIG_DFL, false);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // The signal is blocked while its handler runs; unblocking delivers the raised one at once.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

// SIGINT: only noted; the logic asks for it.
void onBreak(int) { breakFlag = 1; }

// SIGTERM, SIGHUP and SIGQUIT: a decoder that runs gets the signal too and is waited for (it
// gets SIGQUIT from the terminal alone, as the break key), the terminal and the intensity are
// given back, then the program ends by the same signal, so the parent sees the true cause.
void onEndSignal(int sig) {
    posix::childEndWith(sig);
    posix::terminalGiveBack();
    posix::consoleResetFromSignal();
    raiseByDefault(sig);
    _exit(128 + sig);
}

// SIGTSTP (Ctrl-Z): the terminal is given back, then the program stops by the signal's own
// default action. When it goes on (or was not stopped at all, as in a process group without a
// job-control shell), it takes its modes again.
void onStop(int sig) {
    int keepErrno = errno;
    posix::terminalOnStop();
    raiseByDefault(sig);
    // Here once continued; the handler's mask keeps SIGCONT waiting until the return.
    install(sig, onStop, true);
    posix::terminalOnContinue();
    errno = keepErrno;
}

// SIGCONT, also after SIGSTOP, which no handler sees: the modes again.
void onContinue(int) {
    int keepErrno = errno;
    posix::terminalOnContinue();
    errno = keepErrno;
}

// For atexit: a return from main gives the terminal back as well.
void restoreAtExit() { posix::terminalGiveBack(); }

// Every disposition the program relies on, whatever the parent set (a parent may ignore
// SIGCHLD, which makes the decoder's end impossible to wait for, or ignore or block the rest).
void setDispositions() {
    install(SIGINT, onBreak, false);
    // Writes to a closed pipe then fail with EPIPE, which the logic reports, instead of killing us.
    install(SIGPIPE, SIG_IGN, false);
    install(SIGTERM, onEndSignal, true);
    // Started under nohup, the hang-up stays ignored, for the decoder too, as nohup means.
    struct sigaction hangup {};
    const bool hangupIgnored = sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_IGN;
    if (!hangupIgnored) install(SIGHUP, onEndSignal, true);
    posix::childDefaults(hangupIgnored);
    install(SIGQUIT, onEndSignal, true);
    install(SIGTSTP, onStop, true);
    install(SIGCONT, onContinue, true);
    constexpr int defaults[] = {SIGCHLD, SIGTTIN, SIGTTOU};
    for (int sig : defaults) install(sig, SIG_DFL, false);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

namespace posix {

bool breakNoted() { return breakFlag != 0; }

}  // namespace posix

void platformInit(int argc, char** argv) {
    // Before anything opens a file, so no file of ours takes a standard descriptor.
    openClosedStandardDescriptors();
    savedArgc = argc;
    savedArgv = argv;
    setDispositions();
    // The restore does nothing when the mode is unchanged, so registering it is always safe.
    std::atexit(restoreAtExit);
    posix::terminalInit();
    chooseLanguage();
}

void platformExit(int status) {
    posix::terminalGiveBack();
    // An end in the middle of a highlighted message (a fatal error) still leaves normal
    // intensity; what the console holds has been written out or given up by now.
    posix::consoleResetFromSignal();
    posix::watchEnd();
    _exit(status);
}

int argCount() { return savedArgc > 0 ? savedArgc - 1 : 0; }

const char* argAt(int index) {
    if (index < 1 || index > argCount()) return nullptr;
    return savedArgv[index];
}

const char* envValue(const char* name) { return std::getenv(name); }

bool breakPending() { return breakFlag != 0; }

}  // namespace platform
