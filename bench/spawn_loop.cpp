// The limit of the per-decode benchmark: starts a program COUNT times with posix_spawn, one
// file name each ("s0001.p01", "s0002.p01", ...), and waits for each before the next starts.
// Usage: spawn_loop PROGRAM COUNT   (PROGRAM a path; ends non-zero when a start or a run fails)

#include <cstdio>
#include <cstdlib>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: spawn_loop PROGRAM COUNT\n");
        return 2;
    }
    char* program = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long i = 1; i <= count; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "s%04ld.p01", i);
        char* words[] = {program, name, nullptr};
        pid_t child = 0;
        int err = posix_spawn(&child, program, nullptr, nullptr, words, environ);
        if (err != 0) {
            std::fprintf(stderr, "spawn_loop: cannot start %s: error %d\n", program, err);
            return 1;
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "spawn_loop: run %ld of %s failed\n", i, program);
            return 1;
        }
    }
    return 0;
}
