// The keyboard terminal's mode. The mode found at start is remembered, always; while the
// program runs the terminal only stops echoing control characters (so a break key shows the
// program's own "^C" once), around each single key read it switches into key reading and back.
// The decoder gets the mode found at start, and after each decoder run the program's mode is
// set again in full, whatever the decoder left. A stop (Ctrl-Z) gives back the start mode and
// going on takes the program's mode, and key reading if a read waits, again. Every end gives
// back the start mode. The terminal is changed only while the program is in the foreground.
// Only async-signal-safe calls in what the signal handlers use. No heap, no exceptions, no
// messages.

#include <atomic>
#include <cerrno>
#include <csignal>

#include <termios.h>
#include <unistd.h>

#include "platform/posix/posix_internal.h"

namespace platform::posix {

namespace {

// Standard input, whose terminal the keys come from.
constexpr int keyboardFd = 0;

// The mode found at start, and the one the program runs in (the same without ECHOCTL). Set
// once, the first time the program sees its terminal in the foreground.
struct termios startMode;
struct termios runMode;
volatile std::sig_atomic_t startKnown = 0;

// While a key is read: the mode found before the switch, and the key-reading mode.
struct termios foundMode;
struct termios keyMode;
volatile std::sig_atomic_t inKeyMode = 0;

// The decoder runs and owns the terminal; a stop or a continue leaves it alone.
volatile std::sig_atomic_t childHasTerminal = 0;

// The handlers must never see a flag before the mode it stands for.
void publish() { std::atomic_signal_fence(std::memory_order_seq_cst); }

int setMode(const struct termios& mode) {
    while (tcsetattr(keyboardFd, TCSANOW, &mode) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// A program in the background must not touch the terminal: it would be stopped, and the mode
// belongs to the foreground job.
bool inForeground() {
    pid_t owner = tcgetpgrp(keyboardFd);
    return owner >= 0 && owner == getpgrp();
}

// Sets mode when the terminal is ours to change; errno is kept, for the signal handlers.
void setIfForeground(const struct termios& mode) {
    int keepErrno = errno;
    if (inForeground()) setMode(mode);
    errno = keepErrno;
}

// Remembers the start mode the first time the terminal is seen in the foreground (at start, or
// later for a program started in the background).
void noteStartMode() {
    if (startKnown != 0) return;
    struct termios found {};
    if (tcgetattr(keyboardFd, &found) != 0 || !inForeground()) return;
    startMode = found;
    runMode = found;
    runMode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    publish();
    startKnown = 1;
}

}  // namespace

void terminalInit() {
    noteStartMode();
    if (startKnown != 0 && (startMode.c_lflag & ECHOCTL) != 0) setMode(runMode);
}

void terminalForChild() {
    terminalRestore();
    noteStartMode();
    // Before the switch: a continue that comes meanwhile must not take the program's mode again.
    childHasTerminal = 1;
    if (startKnown != 0) setIfForeground(startMode);
}

void terminalAfterChild() {
    childHasTerminal = 0;
    if (startKnown != 0) setIfForeground(runMode);
}

void terminalGiveBack() {
    terminalRestore();
    if (startKnown == 0) return;
    setIfForeground(startMode);
    startKnown = 0;
}

bool terminalOurs() { return isatty(keyboardFd) == 1 && inForeground(); }

int terminalEnterKeyMode() {
    noteStartMode();
    struct termios found {};
    if (tcgetattr(keyboardFd, &found) != 0) return errno;
    foundMode = found;
    keyMode = found;
    // ISIG stays as found, so Ctrl-C is still SIGINT and Ctrl-\ still SIGQUIT.
    keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    // Enter arrives as the CR the terminal sends, whatever translation the user has set.
    keyMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    keyMode.c_cc[VMIN] = 1;
    keyMode.c_cc[VTIME] = 0;
    publish();
    inKeyMode = 1;
    int err = setMode(keyMode);
    if (err != 0) inKeyMode = 0;
    return err;
}

void terminalRestore() {
    if (inKeyMode == 0) return;
    // Cleared first: a continue that comes meanwhile must not take key reading again.
    inKeyMode = 0;
    int keepErrno = errno;
    // TCSANOW keeps keys typed ahead; they wait for the next read.
    setMode(foundMode);
    errno = keepErrno;
}

void terminalOnStop() {
    if (childHasTerminal != 0) return;
    if (startKnown != 0) {
        setIfForeground(startMode);
    } else if (inKeyMode != 0) {
        setIfForeground(foundMode);
    }
}

void terminalOnContinue() {
    if (childHasTerminal != 0) return;
    if (startKnown != 0) setIfForeground(runMode);
    if (inKeyMode != 0) setIfForeground(keyMode);
}

}  // namespace platform::posix
