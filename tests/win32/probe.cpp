// A program on the Win32 backend for the tests to start: it does one thing through platform.h
// and reports on its standard output (taken at start, so a mode that puts the console in its
// place still reports to the test's file). Test code.
//   probe args                      each parameter as "[word]" on a line of its own
//   probe keys N [console]          "ready", then N readings of readKey as "STATUS CODE"; with
//                                   console, from the console instead of the standard input
//   probe intensity high|low|restore   sets it on the console, reports the attribute, then ends
//                                   by platformExit(3) (which gives the start attribute back)
//   probe write [console]           writes "Grüße ═" and a line end through the console layer
//   probe run PROGRAM [WORD...]     starts PROGRAM with the words; "START KIND CODE BREAK"
//   probe wait                      "ready", then sleeps 20 s unless the break key comes first
//   probe linger                    "pid N" (its process id), then sleeps 20 s
//   probe errormode                 the error mode it was started with (before platformInit)

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

HANDLE report = nullptr;

void say(const std::string& line) {
    std::string bytes = line + "\n";
    DWORD done = 0;
    WriteFile(report, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

bool asked(int index, const char* word) {
    return platform::argCount() >= index && std::strcmp(platform::argAt(index), word) == 0;
}

unsigned consoleAttribute() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
    return info.wAttributes;
}

}  // namespace

int main(int argc, char** argv) {
    report = GetStdHandle(STD_OUTPUT_HANDLE);
    const UINT startMode = GetErrorMode();
    platform::platformInit(argc, argv);
    const std::string mode = platform::argCount() >= 1 ? platform::argAt(1) : "";
    if (mode == "args") {
        for (int i = 1; i <= platform::argCount(); i++) say(std::string("[") + platform::argAt(i) + "]");
    } else if (mode == "keys") {
        if (asked(3, "console")) SetStdHandle(STD_INPUT_HANDLE, openConsole(L"CONIN$"));
        int count = std::atoi(platform::argAt(2));
        say("ready");
        for (int i = 0; i < count; i++) {
            int code = -1;
            int status = platform::readKey(&code);
            say(std::to_string(status) + " " + std::to_string(code));
        }
    } else if (mode == "intensity") {
        SetStdHandle(STD_OUTPUT_HANDLE, openConsole(L"CONOUT$"));
        platform::consoleInit();
        int err =
            asked(2, "restore") ? platform::consoleRestore() : platform::consoleIntensity(asked(2, "high"));
        say(std::to_string(err) + " " + std::to_string(consoleAttribute()));
        platform::platformExit(3);
    } else if (mode == "write") {
        if (asked(2, "console")) SetStdHandle(STD_OUTPUT_HANDLE, openConsole(L"CONOUT$"));
        platform::consoleInit();
        const char text[] = "Grüße ═";
        int err = platform::consoleWrite(text, sizeof text - 1);
        if (err == 0) err = platform::consoleLineEnd();
        if (err == 0) err = platform::consoleFlush();
        say(std::to_string(err));
    } else if (mode == "run" && platform::argCount() >= 2) {
        const char* words[64];
        int n = 0;
        for (int i = 2; i <= platform::argCount() && n < 63; i++) words[n++] = platform::argAt(i);
        words[n] = nullptr;
        platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
        int err = platform::runProgram(words[0], words, &result);
        say(std::to_string(err) + " " + std::to_string(result.kind) + " " + std::to_string(result.exitCode) +
            " " + (platform::breakPending() ? "1" : "0"));
    } else if (mode == "linger") {
        say("pid " + std::to_string(GetCurrentProcessId()));
        Sleep(20000);
    } else if (mode == "errormode") {
        say(std::to_string(startMode));
    } else if (mode == "wait") {
        say("ready");
        for (int i = 0; i < 2000 && !platform::breakPending(); i++) Sleep(10);
        say(platform::breakPending() ? "break" : "no break");
    } else {
        say("unknown mode");
        return 2;
    }
    return 0;
}
