// Stand-in for the 7PLUS coder on Windows, put into a test folder as 7PLUS.EXE only: it follows
// the same calling contract as the POSIX stand-in (tests/e2e/standin.cpp) and codes nothing.
// Test code: it may use the standard library and the Windows API freely, and is never installed.
//
// It meets names as 7PLUS.EXE does: its arguments come from the command line in the ANSI code
// page (GetCommandLineA, split by CommandLineToArgvW), so a character that code page cannot carry
// reaches it replaced ("?", or a look-alike); the file it is given it spells anew from a
// directory search in that code page, as the coder's findfirst does, and opens it and the later
// parts of its set (STEM.p02 ...) under those spellings only; its output shows the arguments so.
// Every call appends one record to the file named by ZWIRB_STANDIN_LOG (when set): one line in
// UTF-8, the working directory and then each argument as the caller passed it, separated by a
// tab; a backslash, tab or line end inside a field is written as \\, \t or \n.
//
// What a call does is read from the file named by ZWIRB_STANDIN_SCRIPT (when set). Each line is
//     KEY ACTION [ARGS]
// with single blanks between the fields; empty lines and lines starting with "#" are comments.
// KEY is compared with the first argument exactly, case included. The lines of a key run in
// script order:
//     KEY write DEST TEXT   writes TEXT (the rest of the line; "\n" in it is a line end) to DEST
//     KEY copy DEST SOURCE  writes a copy of the file SOURCE to DEST (new time stamp)
//     KEY exit CODE         ends with that exit code, any 32-bit one (further lines not run)
//     KEY sigint            ends as the break key ends a program: exit code 0xC000013A
//     KEY break             sends the break key to every program of its console, then ends by
//                           it (its own handler ends it with 0xC000013A, which Wine's default
//                           handling would not)
//     KEY break0            sends the break key to every program of its console, passes over it
//                           itself and ends with 0, as a coder stopped that way may
//     KEY sleep MS          waits MS milliseconds
//     KEY hang              says "  hangs" and then waits half a minute, passing over the break
//                           key, as a coder busy with a large file does
// Without an exit line the call ends with 0. When no line has the key, the call ends with 0
// if the file it names can be opened, and otherwise with 2 after "file not found"; and when
// that file holds a part header line (and the call is no extraction, "-x"), it opens the later
// parts its header counts (2 after "file not found: NAME" for one it cannot) and then writes the
// original as 7PLUS.EXE names it (the long name of the line after the header, else the header's
// name), without a line of output: a call that no line names decodes.
// Output (UTF-8, CR LF): one line "7plus stand-in: ARGS", a line "  written: DEST" per file
// written, and "  exit CODE" or "  break" before a non-zero or break end.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/standin_header.h"

namespace {

using win_test::utf8;
using win_test::wide;

constexpr DWORD controlCExit = 0xC000013AUL;

std::string env(const char* name) {
    wchar_t value[32768];
    DWORD n = GetEnvironmentVariableW(wide(name).c_str(), value, 32768);
    return n == 0 || n >= 32768 ? std::string() : utf8(value);
}

void say(const std::string& line) {
    std::string bytes = line + "\r\n";
    DWORD done = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &done,
              nullptr);
}

std::string escaped(const std::string& field) {
    std::string out;
    for (char c : field) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

void record(const std::vector<std::string>& args) {
    std::string logName = env("ZWIRB_STANDIN_LOG");
    if (logName.empty()) return;
    wchar_t cwd[32768];
    DWORD n = GetCurrentDirectoryW(32768, cwd);
    std::string line = escaped(n > 0 ? utf8(cwd) : "?");
    for (std::size_t i = 1; i < args.size(); ++i) {
        line += '\t';
        line += escaped(args[i]);
    }
    std::ofstream(wide(logName).c_str(), std::ios::app | std::ios::binary) << line << "\n";
}

[[noreturn]] void finish(DWORD code) {
    if (code != 0) say("  exit " + std::to_string(code));
    ExitProcess(code);
}

BOOL WINAPI endByBreak(DWORD) { ExitProcess(controlCExit); }
BOOL WINAPI passOver(DWORD) { return TRUE; }

[[noreturn]] void endByBreakKey(bool wholeConsole) {
    say("  break");
    if (wholeConsole) {
        SetConsoleCtrlHandler(endByBreak, TRUE);
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        Sleep(5000);  // the handler ends the program; a console without events ends below
    }
    ExitProcess(controlCExit);
}

bool writeFile(const std::string& dest, const std::string& content) {
    std::ofstream out(wide(dest).c_str(), std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

// The original a part file names: "" when it holds no part header line.
std::string originalOf(const std::string& path, long* length) {
    std::ifstream in(wide(path).c_str(), std::ios::binary);
    return partOriginal(in, false, length);
}

// The text as it comes back from the ANSI code page: what it cannot carry becomes "?".
std::wstring throughAnsi(const std::wstring& text) {
    if (text.empty()) return text;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), bytes, nullptr, nullptr);
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
    std::wstring back(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, back.data(), units);
    back.resize(back.size() - 1);
    return back;
}

// The name as the coder's findfirst spells it: the directory part as given, the name as the
// directory lists it, through the ANSI code page; the name as given where the search finds none.
std::string spelledAnew(const std::string& name) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide(name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return name;
    FindClose(search);
    const std::size_t cut = name.find_last_of("\\/:");
    return (cut == std::string::npos ? "" : name.substr(0, cut + 1)) + utf8(throughAnsi(found.cFileName));
}

// A file the coder can open: its name holds no character the system refuses ("?" among them).
bool opens(const std::string& name) {
    HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The count of parts in the file's header line; 1 without one.
int partsOf(const std::string& path) {
    std::ifstream in(wide(path).c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 18 && line.compare(1, 5, "go_7+") == 0)
            return std::atoi(line.substr(15, 3).c_str());
    }
    return 1;
}

}  // namespace

int main() {
    // The record tells what the caller passed; the call itself sees what the coder sees.
    int passedCount = 0;
    wchar_t** passed = CommandLineToArgvW(GetCommandLineW(), &passedCount);
    std::vector<std::string> passedArgs;
    for (int i = 0; i < passedCount; ++i) passedArgs.push_back(utf8(passed[i]));
    record(passedArgs);
    int argc = 0;
    const char* ansiLine = GetCommandLineA();
    std::wstring line(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, ansiLine, -1, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansiLine, -1, line.data(), static_cast<int>(line.size()));
    wchar_t** argvW = CommandLineToArgvW(line.c_str(), &argc);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(utf8(argvW[i]));
    std::string joined;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i > 1) joined += ' ';
        joined += args[i];
    }
    say("7plus stand-in: " + joined);
    if (args.size() < 2) finish(2);
    const std::string key = args[1];

    bool keyed = false;
    std::string scriptName = env("ZWIRB_STANDIN_SCRIPT");
    if (!scriptName.empty()) {
        std::ifstream script(wide(scriptName).c_str(), std::ios::binary);
        std::string line;
        while (std::getline(script, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string lineKey, action, arg;
            fields >> lineKey >> action;
            if (lineKey != key) continue;
            keyed = true;
            if (action == "exit") {
                fields >> arg;
                finish(static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 0)));
            } else if (action == "break0") {
                SetConsoleCtrlHandler(passOver, TRUE);
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
                Sleep(300);  // the other programs' handlers run on threads of their own
                finish(0);
            } else if (action == "sleep") {
                fields >> arg;
                Sleep(static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 10)));
            } else if (action == "hang") {
                SetConsoleCtrlHandler(passOver, TRUE);
                say("  hangs");
                Sleep(30000);
                finish(0);
            } else if (action == "sigint" || action == "break") {
                endByBreakKey(action == "break");
            } else if (action == "write" || action == "copy") {
                std::string dest, content;
                fields >> dest;
                std::getline(fields, arg);
                if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
                if (action == "copy") {
                    std::ifstream source(wide(arg).c_str(), std::ios::binary);
                    if (!source) {
                        say("  cannot read " + arg);
                        finish(2);
                    }
                    content.assign(std::istreambuf_iterator<char>(source), {});
                } else {
                    for (std::size_t at = 0; at < arg.size(); ++at) {
                        if (arg.compare(at, 2, "\\n") == 0) {
                            content += '\n';
                            ++at;
                        } else {
                            content += arg[at];
                        }
                    }
                }
                if (!writeFile(dest, content)) finish(2);
                say("  written: " + dest);
            } else {
                say("  unknown script action " + action);
                finish(2);
            }
        }
    }
    const std::string file = spelledAnew(key);
    if (!keyed && !opens(file)) {
        say("  file not found");
        finish(2);
    }
    bool extracting = false;
    for (std::size_t i = 2; i < args.size(); ++i) extracting = extracting || args[i] == "-x";
    if (!keyed && !extracting) {
        // The later parts, as the coder names them: the stem of the file with ".pNN".
        const std::size_t dot = file.find_last_of('.');
        const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
        for (int part = 2; part <= partsOf(file) && part <= 255; part++) {
            char ext[8];
            std::snprintf(ext, sizeof ext, ".p%02x", part);
            if (!opens(stem + ext)) {
                say("  file not found: " + stem + ext);
                finish(2);
            }
        }
        // As the coder does: written under a name of its own, then moved onto the original.
        long length = 0;
        const std::string original = originalOf(file, &length);
        const std::string temporary = original + ".7MF";
        if (!original.empty() &&
            (!writeFile(temporary, decodedContent("decoded by the stand-in\r\n", length)) ||
             !MoveFileExW(wide(temporary).c_str(), wide(original).c_str(), MOVEFILE_REPLACE_EXISTING))) {
            finish(2);
        }
    }
    finish(0);
}
