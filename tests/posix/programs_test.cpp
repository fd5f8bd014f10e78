// Starting programs for real: exit codes and ending signals, failed starts, the words as the
// child receives them, its signal state whatever this program inherited, the break key while it
// runs (in-process and through a terminal's Ctrl-C), the terminal given back after a child that
// left it raw, and an ending signal passed on to the child. The child is child_probe.cpp.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace {

using zwirb_test::InDirectory;
using zwirb_test::TempDir;
using zwirb_test::writeFile;

const std::string child = ZWIRB_CHILD_PROBE;
const std::string keyProbe = ZWIRB_KEY_PROBE;
const std::string jobShell = ZWIRB_JOB_SHELL;

class Programs : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "zwirb_posix_tests";
        static char* argv[] = {name, nullptr};
        platform::platformInit(1, argv);
        sigaction(SIGINT, nullptr, &ownBreak_);
    }

    // Runs the child probe with words; checks that our own break handling is back afterwards.
    int run(const std::string& path, const std::vector<std::string>& words, platform::ProgramResult* result) {
        std::vector<const char*> argv = {path.c_str()};
        for (const auto& w : words) argv.push_back(w.c_str());
        argv.push_back(nullptr);
        int err = platform::runProgram(path.c_str(), argv.data(), result);
        struct sigaction now {};
        sigaction(SIGINT, nullptr, &now);
        EXPECT_EQ(now.sa_handler, ownBreak_.sa_handler) << "break handler not put back";
        return err;
    }

    struct sigaction ownBreak_ {};
};

struct EndCase {
    std::vector<std::string> words;
    int kind;
    int exitCode;
};

const EndCase endCases[] = {
    {{"exit", "0"}, 0, 0},
    {{"exit", "11"}, 0, 11},
    {{"exit", "255"}, 0, 255},
    {{"raise", std::to_string(SIGINT)}, 1, 0},
    {{"raise", std::to_string(SIGTERM)}, 2, 0},
    {{"raise", std::to_string(SIGKILL)}, 2, 0},
    {{"raise", std::to_string(SIGUSR1)}, 2, 0},
    {{"signals"}, 0, 0},       // default dispositions, nothing blocked
    {{"break-parent"}, 0, 0},  // the break reaches us while the child runs: ignored
    {{"break-both"}, 1, 0},    // as Ctrl-C does it: the child ends by it, we do not note it
};

TEST_F(Programs, EndsAreReported) {
    // A signal blocked here must not stay blocked in the child.
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    for (const auto& c : endCases) {
        platform::ProgramResult result{platform::ProgramEnd(-1), -1, true};
        EXPECT_EQ(run(child, c.words, &result), 0) << c.words[0];
        EXPECT_EQ(result.kind, c.kind) << c.words[0] << " " << c.words.back();
        EXPECT_EQ(result.exitCode, c.exitCode) << c.words[0] << " " << c.words.back();
        EXPECT_FALSE(result.unbound) << c.words[0];
        EXPECT_FALSE(platform::breakPending()) << c.words[0];
    }
    pthread_sigmask(SIG_UNBLOCK, &block, nullptr);
}

TEST_F(Programs, FailedStartsReturnTheErrorNumber) {
    TempDir dir;
    writeFile(dir.at("plain.txt"), "#!/bin/sh\nexit 0\n", 0644);
    writeFile(dir.at("garbage"), std::string("\x01\x02\x03 not a program\n"), 0755);
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    struct StartCase {
        std::string path;
        int err;
    };
    const StartCase startCases[] = {
        {dir.at("missing"), ENOENT},   {dir.at("missing/deeper"), ENOENT},
        {dir.at("plain.txt"), EACCES}, {dir.at("garbage"), ENOEXEC},
        {dir.at("sub"), EACCES},
    };
    for (const auto& c : startCases) {
        platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
        EXPECT_EQ(run(c.path, {}, &result), c.err) << c.path;
    }
}

TEST_F(Programs, WordsArriveOneEachAsGiven) {
    TempDir dir;
    writeFile(dir.at("foo.p01"), "");
    InDirectory in(dir.path());
    const std::string wordCases[] = {
        "FOO.P01", "-FOO.P01", "-", "./FOO.P01", "hello world", "a;b|c&d $HOME `x` *.* 'q' \"dq\" \\", "",
    };
    std::vector<std::string> words = {"args", "out.bin"};
    std::string expected;
    for (const auto& word : wordCases) {
        words.push_back(word);
        expected += word + '\0';
    }
    platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
    ASSERT_EQ(run(child, words, &result), 0);
    EXPECT_EQ(result.kind, 0);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(zwirb_test::readFile("out.bin"), expected);
}

// A file's word names the real file and is never an option.
TEST(FileArgument, RealSpellingNeverAnOption) {
    TempDir dir;
    writeFile(dir.at("foo.p01"), "");
    writeFile(dir.at("Bar.Txt"), "");
    writeFile(dir.at("-k.p01"), "");
    InDirectory in(dir.path());
    struct ArgCase {
        std::string name;
        std::string word;
    };
    const ArgCase argCases[] = {
        {"FOO.P01", "foo.p01"},     {"BAR.TXT", "Bar.Txt"}, {"-K.P01", "./-k.p01"},
        {"-missing", "./-missing"}, {"-", "./-"},           {"MISSING.P02", "MISSING.P02"},
        {"./foo.p01", "./foo.p01"}, {"/tmp/-x", "/tmp/-x"}, {"sub/-x", "sub/-x"},
    };
    for (const auto& c : argCases) {
        char out[64];
        ASSERT_EQ(platform::fileArgument(c.name.c_str(), out, sizeof out), 0) << c.name;
        EXPECT_EQ(std::string(out), c.word) << c.name;
    }
    char small[8];
    EXPECT_EQ(platform::fileArgument("-k.p01", small, sizeof small), ENAMETOOLONG);
    EXPECT_EQ(platform::fileArgument("abcdefg", small, sizeof small), 0);
}

// The program is started by the exact path it was found under.
TEST_F(Programs, ProgramPathTakenExactly) {
    TempDir dir;
    ASSERT_EQ(symlink(child.c_str(), dir.at("childprog").c_str()), 0);
    InDirectory in(dir.path());
    platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
    EXPECT_EQ(run("childprog", {"exit", "7"}, &result), 0);
    EXPECT_EQ(result.exitCode, 7);
    EXPECT_EQ(run("CHILDPROG", {"exit", "7"}, &result), ENOENT);
}

// Through a terminal: the child finds it in line mode, and Ctrl-C while it runs ends the
// child, not us, and leaves no break noted.
TEST(ProgramsOnATerminal, ChildGetsTheTerminalAndTheBreakKey) {
    struct TtyCase {
        const char* mode;
        bool pressBreak;
        std::string last;
    };
    const TtyCase ttyCases[] = {
        {"tty", false, "child 0 0 0 break 0 cooked"},
        {"wait-break", true, "child 0 1 0 break 0 cooked"},
    };
    for (const auto& c : ttyCases) {
        zwirb_test::PtyProcess p({keyProbe, "spawn", child, c.mode});
        ASSERT_TRUE(p.waitForKeyMode());
        p.send("a");
        if (c.pressBreak) {
            ASSERT_TRUE(p.waitForText("child-ready")) << p.output();
            p.send("\x03");
        }
        int status = p.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.mode;
        auto lines = zwirb_test::splitLines(p.output());
        ASSERT_FALSE(lines.empty()) << c.mode;
        EXPECT_EQ(lines.front(), "ok 97 cooked") << c.mode;
        // The terminal, in line mode for the child, echoes the Ctrl-C as "^C".
        std::string last = lines.back();
        if (last.rfind("^C", 0) == 0) last.erase(0, 2);
        EXPECT_EQ(last, c.last) << c.mode;
    }
}

// A parent may hand this program signals ignored or blocked (a parent that ignores SIGCHLD makes
// the child's end impossible to wait for). Started so, the program still runs its child, and
// the child gets every signal at its default and none blocked.
TEST(ProgramsStart, SignalStateOfTheParentIsSetAside) {
    struct StateCase {
        const char* what;
        std::vector<int> ignored;
        bool blockAll;
        int signalsExit;  // what the child's look at its signals ends with
    };
    // An ignored hang-up is nohup's: it stays ignored, for the child too (the probe ends with
    // 10 + SIGHUP when it finds it not at its default).
    const StateCase stateCases[] = {
        {"SIGCHLD ignored", {SIGCHLD}, false, 0},
        {"job-control signals ignored", {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}, false, 0},
        {"ending signals ignored", {SIGINT, SIGQUIT, SIGTERM}, false, 0},
        {"hang-up ignored", {SIGHUP}, false, 10 + SIGHUP},
        {"everything blocked", {}, true, 0},
    };
    static char name[] = "zwirb_posix_tests";
    static char* argv[] = {name, nullptr};
    for (const auto& c : stateCases) {
        signal(SIGHUP, SIG_DFL);
        for (int sig : c.ignored) signal(sig, SIG_IGN);
        if (c.blockAll) {
            sigset_t all;
            sigfillset(&all);
            sigprocmask(SIG_BLOCK, &all, nullptr);
        }
        platform::platformInit(1, argv);
        const struct {
            std::vector<const char*> words;
            int exitCode;
        } runs[] = {{{"exit", "7"}, 7}, {{"signals"}, c.signalsExit}};
        for (const auto& r : runs) {
            std::vector<const char*> words = {child.c_str()};
            words.insert(words.end(), r.words.begin(), r.words.end());
            words.push_back(nullptr);
            platform::ProgramResult result{platform::ProgramEnd(-1), -1, false};
            EXPECT_EQ(platform::runProgram(child.c_str(), words.data(), &result), 0) << c.what;
            EXPECT_EQ(result.kind, 0) << c.what << " " << r.words[0];
            EXPECT_EQ(result.exitCode, r.exitCode) << c.what << " " << r.words[0];
        }
    }
}

// The child ends with this program however that ends: killed by SIGKILL, which no handler of its
// sees, while the child runs, the program takes the child with it.
TEST(ProgramsStart, TheChildEndsWithTheProgramKilled) {
    TempDir dir;
    const std::string note = dir.at("pid");
    // Orphans come to this process, so that it sees how the child ended. qemu-user (the tests
    // of a cross build) does not emulate this request.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        GTEST_SKIP() << "this system makes no process a subreaper (PR_SET_CHILD_SUBREAPER): "
                     << std::strerror(errno);
    }
    const pid_t program = fork();
    if (program == 0) {
        static char name[] = "zwirb_posix_tests";
        static char* argv[] = {name, nullptr};
        platform::platformInit(1, argv);
        const char* words[] = {child.c_str(), "linger", note.c_str(), nullptr};
        platform::ProgramResult result{};
        platform::runProgram(child.c_str(), words, &result);
        _exit(0);
    }
    ASSERT_GT(program, 0);
    pid_t started = 0;
    for (int waited = 0; waited < 500 && started == 0; waited++) {
        const std::string text = zwirb_test::readFile(note);
        if (!text.empty()) {
            started = static_cast<pid_t>(std::stol(text));
        } else {
            usleep(10 * 1000);
        }
    }
    ASSERT_EQ(kill(program, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_GT(started, 0) << "the child never started";
    // Left to itself the child would sleep for 20 s.
    int childStatus = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 300 && ended != started; waited++) {
        ended = waitpid(started, &childStatus, WNOHANG);
        if (ended != started) usleep(10 * 1000);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (ended != started) {
        kill(started, SIGKILL);
        waitpid(started, nullptr, 0);
    }
    ASSERT_EQ(ended, started) << "the child outlived the program";
    EXPECT_TRUE(WIFSIGNALED(childStatus) && WTERMSIG(childStatus) == SIGKILL) << childStatus;
}

// A child that leaves the terminal raw (as a coder's own key read does) leaves it so only until
// its end: the program gives back the mode it found at start, also when that mode echoes no
// control characters (stty -echoctl), and the terminal has that mode again at the end.
TEST(ProgramsOnATerminal, ModeGivenBackAfterAChildThatLeftItRaw) {
    for (bool echoctl : {true, false}) {
        std::vector<std::string> argv = {jobShell};
        if (!echoctl) argv.push_back("-echoctl");
        for (const char* w : {"--", keyProbe.c_str(), "spawn", child.c_str(), "raw"}) argv.push_back(w);
        zwirb_test::PtyProcess p(argv);
        ASSERT_TRUE(p.waitForKeyMode()) << echoctl;
        p.send("a");
        int status = p.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(zwirb_test::splitLines(p.output()),
                  (std::vector<std::string>{"ok 97 cooked", "child 0 0 0 break 0 cooked"}))
            << echoctl;
        const struct termios end = p.mode();
        EXPECT_EQ(end.c_lflag & ECHOCTL, echoctl ? ECHOCTL : 0u) << echoctl;
        EXPECT_NE(end.c_oflag & OPOST, 0u) << echoctl;
        EXPECT_NE(end.c_lflag & ICANON, 0u) << echoctl;
        EXPECT_NE(end.c_lflag & ECHO, 0u) << echoctl;
    }
}

// SIGTERM or SIGHUP while the child runs: the child gets it too, the program waits for the
// child's end, and only then ends by the signal, with the terminal given back.
TEST(ProgramsOnATerminal, EndingSignalPassedOnToTheChild) {
    for (int sig : {SIGTERM, SIGHUP}) {
        TempDir dir;
        const std::string note = dir.at("note");
        zwirb_test::PtyProcess p({keyProbe, "spawn", child, "hold", note});
        ASSERT_TRUE(p.waitForKeyMode());
        p.send("a");
        ASSERT_TRUE(p.waitForText("child-ready")) << p.output();
        kill(p.pid(), sig);
        int status = p.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(zwirb_test::readFile(note), "got " + std::to_string(sig) + " done") << sig;
        struct termios end = p.mode();
        EXPECT_NE(end.c_lflag & ICANON, 0u) << sig;
    }
}

}  // namespace
