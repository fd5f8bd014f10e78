// Test helper: a tiny program on the POSIX backend, driven by the tests through a pseudo-terminal
// or pipes. It reads keys, writes to the console or starts a program, and prints what the
// backend reported, one line each. It holds no logic of Zwirbelhut.
//
//   keys N STATUS     read up to N keys, print each result, then platformExit(STATUS)
//   raised            note a break first (raise SIGINT), then read one key
//   console           write "A", high "B", low "C", a line end, restore; errorLine("E")
//   high-key          write "H" in high intensity, then read one key
//   spawn CHILD W...  read one key, then run CHILD with the words W..., print its result and the
//                     terminal's mode
//   fds FILE          write into FILE what each standard descriptor is ("null" for /dev/null,
//                     "closed", "kept" for anything else), the descriptor FILE itself got, and
//                     the result of one key read

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "descriptor_kind.h"
#include "platform/files.h"

namespace {

// "cooked" when line editing, echo and output processing are back on, "raw" when not, "-" off
// a terminal.
const char* modeNow() {
    struct termios mode {};
    if (tcgetattr(0, &mode) != 0) return "-";
    bool cooked = (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0 && (mode.c_oflag & OPOST) != 0;
    return cooked ? "cooked" : "raw";
}

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// Prints one reading; false when no further key will be read.
bool readAndPrint() {
    int code = 0;
    int status = platform::readKey(&code);
    switch (status) {
        case platform::keyOk:
            say("ok %d %s\n", code, modeNow());
            return true;
        case platform::keyBreak:
            say("break %d %s\n", platform::breakPending() ? 1 : 0, modeNow());
            return false;
        case platform::keyEnd:
            say("end %s\n", modeNow());
            return false;
        default:
            say("error %d %s\n", code, modeNow());
            return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::platformInit(argc, argv);
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "keys") == 0 && argc == 4) {
        int count = std::atoi(argv[2]);
        for (int i = 0; i < count && readAndPrint(); i++) {}
        platform::platformExit(std::atoi(argv[3]));
    }
    if (std::strcmp(what, "raised") == 0) {
        std::raise(SIGINT);
        readAndPrint();
        platform::platformExit(0);
    }
    if (std::strcmp(what, "console") == 0) {
        platform::consoleInit();
        platform::consoleWrite("A", 1);
        platform::consoleIntensity(true);
        platform::consoleWrite("B", 1);
        platform::consoleIntensity(false);
        platform::consoleWrite("C", 1);
        platform::consoleLineEnd();
        platform::consoleRestore();
        platform::consoleFlush();
        platform::errorLine("E");
        platform::platformExit(0);
    }
    if (std::strcmp(what, "high-key") == 0) {
        platform::consoleInit();
        platform::consoleIntensity(true);
        platform::consoleWrite("H", 1);
        readAndPrint();
        platform::platformExit(0);
    }
    if (std::strcmp(what, "spawn") == 0 && argc >= 4) {
        readAndPrint();
        platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
        int err = platform::runProgram(argv[2], argv + 2, &result);
        say("child %d %d %d break %d %s\n", err, result.kind, result.exitCode,
            platform::breakPending() ? 1 : 0, modeNow());
        platform::platformExit(0);
    }
    if (std::strcmp(what, "fds") == 0 && argc == 3) {
        int file = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0) platform::platformExit(2);
        using zwirb_test::descriptorKind;
        dprintf(file, "%s %s %s file %d", descriptorKind(0), descriptorKind(1), descriptorKind(2), file);
        int code = 0;
        int status = platform::readKey(&code);
        const char* words[] = {"ok", "break", "end", "error"};
        dprintf(file, " %s\n", status >= 0 && status <= 3 ? words[status] : "?");
        close(file);
        platform::platformExit(0);
    }
    say("usage\n");
    platform::platformExit(64);
}
