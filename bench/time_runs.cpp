// Timing harness of the benchmarks: times commands as whole processes, each started without a
// shell in the given directories in turn (REPEAT times each), with stdin on /dev/null and both
// output streams on one target that is the same for every command: /dev/null, or a pipe that
// the harness reads and throws away (--out pipe). With --vs (up to three times) the commands run in
// turn, A B A B ..., after WARMUP uncounted runs of each. Prints one line per counted turn: A's
// wall and cpu seconds (user + system) and its peak resident memory in KiB, then the same for B...
// Usage: time_runs [--in DIR]... [--repeat N] [--runs N] [--warmup N] [--out null|pipe]
//                  [--status N|any] -- PROGRAM [ARG...] [--vs PROGRAM [ARG...]]...
//
// Built static and without the C++ library: a started program's peak memory as the kernel counts
// it never reads below the peak of the process that started it, so the harness keeps its own
// small. The benchmark prints that floor (a do-nothing static program timed here).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int dirRoom = 8;
constexpr int commandRoom = 4;
constexpr int pathRoom = 4096;

struct Command {
    char path[pathRoom];
    char** words;  // zero-terminated, in argv
};

struct Figures {
    double wall;
    double cpu;
    long peakKib;
};

[[noreturn]] void fail(const char* what, const char* detail) {
    std::fprintf(stderr, "time_runs: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
    std::exit(2);
}

// The program as a path: a bare name is looked up along PATH once, so no run pays for it.
void locate(const char* name, char* out) {
    if (std::strchr(name, '/') != nullptr) {
        std::snprintf(out, pathRoom, "%s", name);
        return;
    }
    const char* list = std::getenv("PATH");
    for (const char* at = list != nullptr ? list : ""; at != nullptr;) {
        const char* end = std::strchr(at, ':');
        const int length = end != nullptr ? static_cast<int>(end - at) : static_cast<int>(std::strlen(at));
        std::snprintf(out, pathRoom, "%.*s%s%s", length, at, length == 0 ? "." : "", "/");
        std::strncat(out, name, pathRoom - std::strlen(out) - 1);
        if (access(out, X_OK) == 0) return;
        at = end != nullptr ? end + 1 : nullptr;
    }
    fail("not found along PATH", name);
}

double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

struct Settings {
    const char* dirs[dirRoom];
    int dirCount;
    long repeat;
    bool pipeOut;
    bool anyStatus;
    int wantStatus;
};

Settings settings{};

// Reads the pipe until every writer has closed it; what came is thrown away.
void drain(int fd) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return;
    }
}

// One start of the command in the directory, waited for; its figures added to *f.
void runOnce(const Command& c, const char* dir, Figures* f) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int ends[2] = {-1, -1};
    if (settings.pipeOut) {
        if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe", std::strerror(errno));
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (posix_spawn_file_actions_addchdir_np(&actions, dir) != 0) fail("addchdir", dir);

    const double start = now();
    pid_t child = 0;
    const int err = posix_spawn(&child, c.path, &actions, nullptr, c.words, environ);
    if (err != 0) fail(c.path, std::strerror(err));
    if (settings.pipeOut) {
        close(ends[1]);
        drain(ends[0]);
        close(ends[0]);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) fail("wait4", std::strerror(errno));
    }
    f->wall += now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status)) fail("ended by a signal", c.path);
    if (!settings.anyStatus && WEXITSTATUS(status) != settings.wantStatus) {
        char detail[pathRoom + 64];
        std::snprintf(detail, sizeof detail, "%s ended with status %d in %s", c.path, WEXITSTATUS(status),
                      dir);
        fail("unexpected status", detail);
    }
    f->cpu += seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (usage.ru_maxrss > f->peakKib) f->peakKib = usage.ru_maxrss;
}

// One turn of the command: a start in each directory, REPEAT times each.
Figures turn(const Command& c) {
    Figures f{};
    for (int d = 0; d < settings.dirCount; d++) {
        for (long r = 0; r < settings.repeat; r++) runOnce(c, settings.dirs[d], &f);
    }
    return f;
}

long number(const char* text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 0) fail("not a count", text);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    settings.repeat = 1;
    long runs = 1;
    long warmup = 0;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        const char* option = argv[i];
        if (i + 1 >= argc) fail("missing value after", option);
        const char* value = argv[i + 1];
        if (std::strcmp(option, "--in") == 0) {
            if (settings.dirCount == dirRoom) fail("too many directories", value);
            settings.dirs[settings.dirCount++] = value;
        } else if (std::strcmp(option, "--repeat") == 0) {
            settings.repeat = number(value);
        } else if (std::strcmp(option, "--runs") == 0) {
            runs = number(value);
        } else if (std::strcmp(option, "--warmup") == 0) {
            warmup = number(value);
        } else if (std::strcmp(option, "--out") == 0) {
            if (std::strcmp(value, "pipe") != 0 && std::strcmp(value, "null") != 0)
                fail("--out null or pipe", value);
            settings.pipeOut = std::strcmp(value, "pipe") == 0;
        } else if (std::strcmp(option, "--status") == 0) {
            settings.anyStatus = std::strcmp(value, "any") == 0;
            if (!settings.anyStatus) settings.wantStatus = static_cast<int>(number(value));
        } else {
            fail("unknown option", option);
        }
    }
    if (i + 1 >= argc)
        fail("usage: time_runs [OPTION VALUE]... -- PROGRAM [ARG...] [--vs PROGRAM [ARG...]]", "");
    if (settings.dirCount == 0) settings.dirs[settings.dirCount++] = ".";

    Command commands[commandRoom];
    int commandCount = 1;
    commands[0].words = argv + i + 1;
    for (int w = i + 1; w < argc; w++) {
        if (std::strcmp(argv[w], "--vs") != 0) continue;
        argv[w] = nullptr;  // ends the words of the command before
        if (w + 1 >= argc) fail("no command after --vs", "");
        if (commandCount == commandRoom) fail("too many commands", "");
        commands[commandCount++].words = argv + w + 1;
    }
    for (int c = 0; c < commandCount; c++) locate(commands[c].words[0], commands[c].path);

    for (long r = 0; r < warmup; r++) {
        for (int c = 0; c < commandCount; c++) turn(commands[c]);
    }
    for (long r = 0; r < runs; r++) {
        for (int c = 0; c < commandCount; c++) {
            const Figures f = turn(commands[c]);
            std::printf("%s%.6f %.6f %ld", c == 0 ? "" : " ", f.wall, f.cpu, f.peakKib);
        }
        std::printf("\n");
    }
    return 0;
}
