// The keyboard terminal's mode: switched into key reading around each single read and given back
// right after it, and by every way the program ends. While the program runs the terminal does
// not echo control characters, so a break key shows the program's own "^C" once; the decoder
// and every end get the mode found at start. Only async-signal-safe calls in the restores, so
// the ending signal handlers may use them. No heap, no exceptions, no messages.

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

// The mode found before the latest switch, and whether the terminal is in our mode now.
struct termios foundMode;
volatile std::sig_atomic_t modeChanged = 0;

// The mode found at start and the one the program runs in, set only in the foreground.
struct termios startMode;
struct termios runMode;
volatile std::sig_atomic_t runModeSet = 0;

int setMode(const struct termios& mode) {
    while (tcsetattr(keyboardFd, TCSANOW, &mode) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

void terminalInit() {
    struct termios found {};
    if (tcgetattr(keyboardFd, &found) != 0 || (found.c_lflag & ECHOCTL) == 0) return;
    // A program in the background must not touch the terminal (it would be stopped).
    if (tcgetpgrp(keyboardFd) != getpgrp()) return;
    startMode = found;
    runMode = found;
    runMode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (setMode(runMode) == 0) runModeSet = 1;
}

void terminalForChild() {
    terminalRestore();
    if (runModeSet != 0) setMode(startMode);
}

void terminalAfterChild() {
    if (runModeSet != 0) setMode(runMode);
}

void terminalGiveBack() {
    terminalRestore();
    if (runModeSet == 0) return;
    int keepErrno = errno;
    setMode(startMode);
    runModeSet = 0;
    errno = keepErrno;
}

int terminalEnterKeyMode() {
    struct termios found {};
    if (tcgetattr(keyboardFd, &found) != 0) return errno;
    foundMode = found;
    // The handler must never see the flag before the mode it would give back.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    modeChanged = 1;
    struct termios keys = found;
    // ISIG stays as found, so Ctrl-C is still SIGINT and Ctrl-\ still SIGQUIT.
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    // Enter arrives as the CR the terminal sends, whatever translation the user has set.
    keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    while (tcsetattr(keyboardFd, TCSANOW, &keys) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        modeChanged = 0;
        return err;
    }
    return 0;
}

void terminalRestore() {
    if (modeChanged == 0) return;
    int keepErrno = errno;
    // TCSANOW keeps keys typed ahead; they wait for the next read.
    while (tcsetattr(keyboardFd, TCSANOW, &foundMode) != 0 && errno == EINTR) {
    }
    modeChanged = 0;
    errno = keepErrno;
}

}  // namespace platform::posix
