// Stand-in for the 7PLUS coder, installed as "7plus" into a test folder only: it follows the
// calling contract (arguments in; files written, output and exit code out) and codes nothing.
// Test code: it may use the standard library and POSIX freely, and must never be installed.
//
// Every call appends one record to the file named by ZWIRB_STANDIN_LOG (when set): one line,
// the working directory and then each argument after argv[0], separated by a tab; a backslash,
// tab or line end inside a field is written as \\, \t or \n.
//
// What a call does is read from the file named by ZWIRB_STANDIN_SCRIPT (when set). Each line is
//     KEY ACTION [ARGS]
// with single blanks between the fields; empty lines and lines starting with "#" are comments.
// KEY is compared with the first argument exactly, case included, as the real coder opens
// exactly the name it is given. The lines of a key run in script order:
//     KEY write DEST TEXT   writes TEXT (the rest of the line; "\n" in it is a line end) to DEST
//     KEY copy DEST SOURCE  writes a copy of the file SOURCE to DEST (new time stamp)
//     KEY exit CODE         ends with that exit code (further lines are not run)
//     KEY sigint            ends by SIGINT raised on itself (default handling restored first)
//     KEY break             sends SIGINT to its whole process group, as the break key on a
//                           terminal does, then ends by it
// Without an exit line the call ends with 0. When no line has the key, the call ends with 0
// if a file of exactly that name exists, and otherwise with 2 after "file not found"; and when
// that file holds a part header line (and the call is no extraction, "-x"), it first writes the
// original as the Unix coder names it (the long name of the line after the header, else the
// header's name in lower case), as long as the header says ("decoded by the stand-in" repeated),
// without a line of output: a call that no line names decodes.
// With ZWIRB_STANDIN_WHOLE set, such a decode first checks what the real coder needs: every part
// of the set there (the given file's stem with ".p01" to ".pNN", the count from its header line)
// and whole (its last line the stop line " stop_7+. ..."); otherwise it says "  incomplete set"
// and ends with 11, as the coder's failed decode does.
// With ZWIRB_STANDIN_SETTLED_MS set, a call first checks that nothing has changed the file it is
// given, nor for a decode any part of the set, for that long; otherwise it says "  unsettled NAME"
// and ends with 11. With ZWIRB_STANDIN_PAUSE_MS set, every call then takes that long, as a coder
// working over a large file does.
// Output: one line "7plus stand-in: ARGS", a line "  written: DEST" per file written, and
// "  exit CODE" or "  break" before a non-zero or signal end.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "tests/standin_header.h"

namespace {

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

void record(int argc, char** argv) {
    const char* logName = std::getenv("ZWIRB_STANDIN_LOG");
    if (logName == nullptr) return;
    char cwd[4096];
    std::string line = escaped(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?");
    for (int i = 1; i < argc; ++i) {
        line += '\t';
        line += escaped(argv[i]);
    }
    std::ofstream(logName, std::ios::app) << line << "\n";
}

[[noreturn]] void finish(int code) {
    if (code != 0) std::printf("  exit %d\n", code);
    std::fflush(stdout);
    std::exit(code);
}

[[noreturn]] void endBySigint(bool wholeGroup) {
    std::printf("  break\n");
    std::fflush(stdout);
    std::signal(SIGINT, SIG_DFL);
    if (wholeGroup) kill(0, SIGINT);
    std::raise(SIGINT);
    std::_Exit(99);  // not reached: SIGINT ends the process
}

bool writeFile(const std::string& dest, const std::string& content) {
    std::ofstream out(dest, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

// The original a part file names: "" when it holds no part header line.
std::string originalOf(const std::string& path, long* length) {
    std::ifstream in(path, std::ios::binary);
    return partOriginal(in, true, length);
}

// The names of the set of the given part: its stem with ".p01" to ".pNN" (the count from the
// header line), or the file itself for a single part; none when it holds no header.
std::vector<std::string> setNames(const std::string& given) {
    std::ifstream first(given, std::ios::binary);
    std::string line;
    int parts = 0;
    while (std::getline(first, line)) {
        if (line.size() > 17 && line.compare(1, 5, "go_7+") == 0) {
            parts = std::atoi(line.substr(15, 3).c_str());
            break;
        }
    }
    std::vector<std::string> names;
    const std::size_t dot = given.rfind('.');
    const std::string stem = dot == std::string::npos ? given : given.substr(0, dot);
    for (int k = 1; k <= parts; ++k) {
        char ext[16];
        std::snprintf(ext, sizeof ext, ".p%02x", k);
        names.push_back(parts == 1 ? given : stem + ext);
    }
    return names;
}

// The file has not changed for ms milliseconds (its change time, as the kernel keeps it).
bool settledFor(const std::string& name, long ms) {
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) return true;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long age =
        (now.tv_sec - st.st_ctim.tv_sec) * 1000LL + (now.tv_nsec - st.st_ctim.tv_nsec) / 1000000;
    return age >= ms;
}

// The set of the given part is there whole: see the file header.
bool wholeSet(const std::string& given) {
    const std::vector<std::string> names = setNames(given);
    if (names.empty()) return false;
    for (const std::string& name : names) {
        std::ifstream part(name, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(part), {});
        const std::size_t lastLine = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
        if (text.empty() || text.back() != '\n' || text.compare(lastLine + 1, 9, " stop_7+.") != 0)
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    record(argc, argv);
    std::string args;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) args += ' ';
        args += argv[i];
    }
    std::printf("7plus stand-in: %s\n", args.c_str());
    if (argc < 2) finish(2);
    const std::string key = argv[1];
    if (const char* settled = std::getenv("ZWIRB_STANDIN_SETTLED_MS")) {
        std::vector<std::string> read = {key};
        for (const std::string& name : setNames(key)) read.push_back(name);
        for (const std::string& name : read) {
            if (settledFor(name, std::atol(settled))) continue;
            std::printf("  unsettled %s\n", name.c_str());
            finish(11);
        }
    }
    if (const char* pause = std::getenv("ZWIRB_STANDIN_PAUSE_MS"))
        usleep(static_cast<useconds_t>(std::atoi(pause)) * 1000);

    bool keyed = false;
    if (const char* scriptName = std::getenv("ZWIRB_STANDIN_SCRIPT")) {
        std::ifstream script(scriptName);
        std::string line;
        while (std::getline(script, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string lineKey, action, arg;
            fields >> lineKey >> action;
            if (lineKey != key) continue;
            keyed = true;
            if (action == "exit") {
                fields >> arg;
                finish(std::atoi(arg.c_str()));
            } else if (action == "sigint" || action == "break") {
                endBySigint(action == "break");
            } else if (action == "write" || action == "copy") {
                std::string dest, content;
                fields >> dest;
                std::getline(fields, arg);
                if (!arg.empty() && arg[0] == ' ') arg.erase(0, 1);
                if (action == "copy") {
                    std::ifstream source(arg, std::ios::binary);
                    if (!source) {
                        std::printf("  cannot read %s\n", arg.c_str());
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
                std::printf("  written: %s\n", dest.c_str());
            } else {
                std::printf("  unknown script action %s\n", action.c_str());
                finish(2);
            }
        }
    }
    if (!keyed && access(key.c_str(), F_OK) != 0) {
        std::printf("  file not found\n");
        finish(2);
    }
    bool extracting = false;
    for (int i = 2; i < argc; ++i) extracting = extracting || std::string(argv[i]) == "-x";
    if (!keyed && !extracting && std::getenv("ZWIRB_STANDIN_WHOLE") != nullptr && !wholeSet(key)) {
        std::printf("  incomplete set\n");
        finish(11);
    }
    if (!keyed && !extracting) {
        long length = 0;
        const std::string original = originalOf(key, &length);
        // As the coder does: written under a name of its own, then renamed onto the original.
        const std::string temporary = original + ".7mf";
        if (!original.empty() &&
            (!writeFile(temporary, decodedContent("decoded by the stand-in\n", length)) ||
             std::rename(temporary.c_str(), original.c_str()) != 0)) {
            finish(2);
        }
    }
    finish(0);
}
