// The text console on POSIX: standard output through the common buffer, written out when it is
// full, at every line end on a terminal, and at consoleFlush (before a key is read, a program is
// started, and at the end); a failed write comes back from the call that made it. Standard error
// for error lines. No heap, no exceptions, no messages.
// Intensity speaks ECMA-48 SGR, and only to a terminal that wants it (see consoleInit):
//   ESC [ 1 m   high intensity        ESC [ 22 m   normal intensity
// Nothing else: the colours the user's terminal shows are left as they are, and every end,
// by a signal too, gives back normal intensity only.

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/common/console_buffer.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

namespace {

// Standard output and standard error.
constexpr int consoleFd = 1;
constexpr int errorFd = 2;

// The escapes of the file header.
constexpr char sgrHigh[] = "\x1b[1m";
constexpr char sgrNormal[] = "\x1b[22m";

// Decided once by consoleInit; off until then, so output is plain text by default.
bool escapesOn = false;
bool onTerminal = false;

// High intensity is on, so an ending signal gives back normal intensity.
volatile std::sig_atomic_t attributeChanged = 0;

// All bytes, as the program writes its own files: a signal or a partial write only makes it go on.
int writeOut(const char* bytes, std::size_t length) { return fileWrite(consoleFd, bytes, length); }

// Output not written yet.
ConsoleBuffer pending{writeOut, false, {}, 0};

// The variable is there with a value.
bool isSetNonEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

namespace posix {

void consoleResetFromSignal() {
    ssize_t written = write(consoleFd, pending.bytes, static_cast<std::size_t>(pending.length));
    (void)written;
    pending.length = 0;
    if (escapesOn && attributeChanged != 0) {
        ssize_t ignored = write(consoleFd, sgrNormal, sizeof sgrNormal - 1);
        (void)ignored;
    }
}

}  // namespace posix

// Escapes only to a terminal, when NO_COLOR is not set (an empty value counts as not set, as
// the NO_COLOR convention says) and TERM names a terminal other than "dumb".
int consoleInit() {
    const char* term = std::getenv("TERM");
    onTerminal = isatty(consoleFd) == 1;
    escapesOn = onTerminal && !isSetNonEmpty("NO_COLOR") && term != nullptr && term[0] != '\0' &&
                std::strcmp(term, "dumb") != 0;
    attributeChanged = 0;
    return 0;
}

int consoleWrite(const char* text, std::size_t length) { return bufferTake(&pending, text, length); }

// A user at a terminal sees each line as it is finished.
int consoleLineEnd() {
    int err = bufferTake(&pending, "\n", 1);
    return err == 0 && onTerminal ? bufferFlush(&pending) : err;
}

int consoleIntensity(bool high) {
    if (!escapesOn) return 0;
    int err = high ? bufferTake(&pending, sgrHigh, sizeof sgrHigh - 1)
                   : bufferTake(&pending, sgrNormal, sizeof sgrNormal - 1);
    attributeChanged = high ? 1 : 0;
    return err;
}

int consoleRestore() {
    if (!escapesOn) return 0;
    attributeChanged = 0;
    return bufferTake(&pending, sgrNormal, sizeof sgrNormal - 1);
}

int consoleFlush() { return bufferFlush(&pending); }

void errorLine(const char* text) {
    if (fileWrite(errorFd, text, std::strlen(text)) == 0) fileWrite(errorFd, "\n", 1);
}

}  // namespace platform
