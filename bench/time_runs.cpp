// Timing harness of the benchmarks: one sample of a command, started without a shell in each
// of the given directories in turn (REPEAT times each), stdin and stdout on /dev/null. Prints the
// sample's wall seconds and the largest peak resident memory (KiB) of its runs, from wait4.
// Usage: time_runs [--in DIR]... [--repeat N] [--status N|any] -- PROGRAM [ARG...]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "time_runs: %s\n", what.c_str());
    std::exit(2);
}

// The program as a path: a bare name is looked up along PATH once, so no run pays for it.
std::string locate(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = list.find(':', start);
        std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    fail("not found along PATH: " + name);
}

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> dirs;
    long repeat = 1;
    bool anyStatus = false;
    int wantStatus = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
        std::string option = argv[i];
        if (i + 1 >= argc) fail("missing value after " + option);
        std::string value = argv[++i];
        if (option == "--in") dirs.push_back(value);
        else if (option == "--repeat") repeat = std::strtol(value.c_str(), nullptr, 10);
        else if (option == "--status" && value == "any") anyStatus = true;
        else if (option == "--status") wantStatus = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
        else fail("unknown option " + option);
    }
    if (i + 1 >= argc)
        fail("usage: time_runs [--in DIR]... [--repeat N] [--status N|any] -- PROGRAM [ARG...]");
    if (dirs.empty()) dirs.push_back(".");
    std::string program = locate(argv[i + 1]);
    std::vector<char*> words(argv + i + 1, argv + argc);
    words[0] = program.data();
    words.push_back(nullptr);

    // Everything a run needs is made before the clock starts.
    std::vector<posix_spawn_file_actions_t> actions(dirs.size());
    for (std::size_t d = 0; d < dirs.size(); d++) {
        posix_spawn_file_actions_init(&actions[d]);
        posix_spawn_file_actions_addopen(&actions[d], 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions[d], 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn_file_actions_addchdir_np(&actions[d], dirs[d].c_str()) != 0) fail("addchdir");
    }

    long peakKib = 0;
    const double start = now();
    for (std::size_t d = 0; d < dirs.size(); d++) {
        for (long r = 0; r < repeat; r++) {
            pid_t child = 0;
            int err = posix_spawn(&child, program.c_str(), &actions[d], nullptr, words.data(), environ);
            if (err != 0) fail("cannot start " + program + ": " + std::strerror(err));
            int status = 0;
            rusage usage{};
            while (wait4(child, &status, 0, &usage) < 0) {
                if (errno != EINTR) fail("wait4");
            }
            if (!WIFEXITED(status)) fail(program + " ended by a signal in " + dirs[d]);
            if (!anyStatus && WEXITSTATUS(status) != wantStatus) {
                fail(program + " ended with status " + std::to_string(WEXITSTATUS(status)) + " in " +
                     dirs[d]);
            }
            if (usage.ru_maxrss > peakKib) peakKib = usage.ru_maxrss;
        }
    }
    const double wall = now() - start;
    std::printf("%.6f %ld\n", wall, peakKib);
    return 0;
}
