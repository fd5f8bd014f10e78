// Program start and end on POSIX: the parameters, the environment, the break flag and the
// handlers of the signals that end the program. Reports only; no program messages, no heap,
// no exceptions. The only ending done here is the one asked for (platformExit) or by a signal.

#include <csignal>
#include <cstdlib>

#include <signal.h>
#include <unistd.h>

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

// SIGINT: only noted; the logic asks for it.
void onBreak(int) { breakFlag = 1; }

// SIGTERM, SIGHUP and SIGQUIT: the terminal is given back, then the program ends by the same
// signal, so the parent sees the true cause.
void onEndSignal(int sig) {
    posix::terminalGiveBack();
    posix::consoleResetFromSignal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // The signal is blocked while its handler runs; unblocking delivers the raised one at once.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// For atexit: a return from main gives the terminal back as well.
void restoreAtExit() { posix::terminalGiveBack(); }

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

}  // namespace

namespace posix {

bool breakNoted() { return breakFlag != 0; }

}  // namespace posix

void platformInit(int argc, char** argv) {
    savedArgc = argc;
    savedArgv = argv;
    install(SIGINT, onBreak, false);
    // Writes to a closed pipe then fail with EPIPE, which the logic reports, instead of killing us.
    install(SIGPIPE, SIG_IGN, false);
    install(SIGTERM, onEndSignal, true);
    install(SIGHUP, onEndSignal, true);
    install(SIGQUIT, onEndSignal, true);
    // The restore does nothing when the mode is unchanged, so registering it is always safe.
    std::atexit(restoreAtExit);
    posix::terminalInit();
}

void platformExit(int status) {
    posix::terminalGiveBack();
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
