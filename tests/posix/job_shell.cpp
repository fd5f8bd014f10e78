// Test helper: a tiny job-control shell. It starts one program the way a user's shell does,
// under start conditions a test chooses, so tests can see what the program makes of them. It
// holds no logic of Zwirbelhut.
//
//   job_shell [OPTION]... -- PROGRAM [ARG]...
//     -echoctl       clear ECHOCTL on the terminal before the start (as "stty -echoctl")
//     -close FD      start PROGRAM with descriptor FD closed
//     -ignore SIG    ... with signal number SIG ignored
//     -block SIG     ... with signal number SIG blocked
//     -pidfile PATH  PROGRAM writes its process id into PATH before it starts
//
// Whatever the shell itself inherited, PROGRAM starts with every other signal it may care about
// at its default, nothing else blocked, and no descriptor above 2 open. On a terminal PROGRAM runs as the foreground job in a
// process group of its own. When it stops, the shell takes the terminal back, writes on it
// whether the job left the terminal's modes as the shell had them ("[job stopped; terminal as
// before]", else "...; terminal changed]"), and sets its own modes again, as bash does. SIGUSR1
// then brings the job back as "fg": its group gets the terminal and SIGCONT. The shell ends as
// PROGRAM ended, with its exit code or by its signal.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t fgWanted = 0;
void onFg(int) { fgWanted = 1; }

// The signals a job starts with at their default.
constexpr int jobSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGPIPE, SIGCHLD,
                              SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGUSR1};

struct Options {
    bool echoctlOff = false;
    std::vector<int> closed, ignored, blocked;
    const char* pidFile = nullptr;
    char** program = nullptr;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: job_shell [-echoctl] [-close FD] [-ignore SIG] [-block SIG] "
                 "[-pidfile PATH] -- PROGRAM [ARG]...\n");
    std::exit(64);
}

Options parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
        const char* opt = argv[i];
        if (std::strcmp(opt, "-echoctl") == 0) {
            o.echoctlOff = true;
            continue;
        }
        if (i + 1 >= argc) usage();
        const char* value = argv[++i];
        if (std::strcmp(opt, "-close") == 0) {
            o.closed.push_back(std::atoi(value));
        } else if (std::strcmp(opt, "-ignore") == 0) {
            o.ignored.push_back(std::atoi(value));
        } else if (std::strcmp(opt, "-block") == 0) {
            o.blocked.push_back(std::atoi(value));
        } else if (std::strcmp(opt, "-pidfile") == 0) {
            o.pidFile = value;
        } else {
            usage();
        }
    }
    if (i + 1 >= argc) usage();
    o.program = argv + i + 1;
    return o;
}

// In the job, after fork: its process group, the terminal, its start conditions, the program.
[[noreturn]] void startJob(const Options& o, bool terminal) {
    setpgid(0, 0);
    if (terminal) tcsetpgrp(0, getpid());
    if (o.pidFile != nullptr) {
        FILE* f = std::fopen(o.pidFile, "w");
        if (f != nullptr) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
    }
    for (int sig : jobSignals) signal(sig, SIG_DFL);
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : o.ignored) signal(sig, SIG_IGN);
    for (int sig : o.blocked) sigaddset(&mask, sig);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    for (int fd = 3; fd < 1024; fd++) close(fd);
    for (int fd : o.closed) close(fd);
    execv(o.program[0], o.program);
    _exit(127);
}

[[noreturn]] void endAs(int status) {
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    // A job that dumps core must not litter the test directory.
    struct rlimit noCore {
        0, 0
    };
    setrlimit(RLIMIT_CORE, &noCore);
    const bool terminal = isatty(0) == 1;
    struct termios shellMode {};
    if (terminal) {
        tcgetattr(0, &shellMode);
        if (o.echoctlOff) {
            shellMode.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
            tcsetattr(0, TCSANOW, &shellMode);
        }
    }
    // As any job-control shell: its own terminal calls must never stop it.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGTTIN, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    sigset_t fgOnly;
    sigemptyset(&fgOnly);
    sigaddset(&fgOnly, SIGUSR1);
    sigset_t waiting;
    sigprocmask(SIG_BLOCK, &fgOnly, &waiting);
    sigdelset(&waiting, SIGUSR1);
    struct sigaction fg {};
    fg.sa_handler = onFg;
    sigemptyset(&fg.sa_mask);
    sigaction(SIGUSR1, &fg, nullptr);

    pid_t job = fork();
    if (job < 0) return 126;
    if (job == 0) startJob(o, terminal);
    setpgid(job, job);
    if (terminal) tcsetpgrp(0, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) < 0) return 126;
        if (!WIFSTOPPED(status)) {
            if (terminal) tcsetpgrp(0, getpgrp());
            endAs(status);
        }
        const char* note = "[job stopped]\n";
        if (terminal) {
            tcsetpgrp(0, getpgrp());
            struct termios left {};
            tcgetattr(0, &left);
            bool same = left.c_lflag == shellMode.c_lflag && left.c_iflag == shellMode.c_iflag &&
                        left.c_oflag == shellMode.c_oflag;
            note = same ? "[job stopped; terminal as before]\n" : "[job stopped; terminal changed]\n";
            tcsetattr(0, TCSANOW, &shellMode);
        }
        ssize_t ignored = write(1, note, std::strlen(note));
        (void)ignored;
        while (fgWanted == 0) sigsuspend(&waiting);
        fgWanted = 0;
        if (terminal) tcsetpgrp(0, job);
        kill(-job, SIGCONT);
    }
}
