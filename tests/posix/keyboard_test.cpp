// Key reading through a real pseudo-terminal and through pipes and files: the readings of
// keys and escape sequences, no echo, the break key, the terminal's mode after every way the
// program can end, and a stop at a read and the way on. The key probe (key_probe.cpp) prints
// what readKey reported; the job shell (job_shell.cpp) stops and continues it as a user's shell.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using zwirb_test::PtyProcess;

const std::string probe = ZWIRB_KEY_PROBE;
const std::string jobShell = ZWIRB_JOB_SHELL;

// The mode a terminal starts in, control characters echoed as "^C" included.
bool lineMode(const struct termios& mode) {
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0 && (mode.c_lflag & ECHOCTL) != 0;
}

struct KeyStep {
    std::string bytes;       // sent at once
    std::vector<int> codes;  // the readings they give
};

struct KeyCase {
    const char* what;
    std::vector<KeyStep> steps;
};

const KeyCase keyCases[] = {
    {"letters and controls", {{"a", {97}}, {"Z", {90}}, {"\t", {9}}, {"\x7f", {127}}, {"\x04", {4}}}},
    {"Enter as CR", {{"\r", {13}}}},
    {"Enter as LF", {{"\n", {13}}}},
    {"lone Esc", {{"\x1b", {27}}}},
    {"Esc, then a key later", {{"\x1b", {27}}, {"x", {120}}}},
    {"Esc twice quickly", {{"\x1b\x1b", {27, 27}}}},
    {"Esc and Enter quickly", {{"\x1b\r", {27, 13}}}},
    {"F1-F4 as ESC O", {{"\x1bOP", {0, 59}}, {"\x1bOQ", {0, 60}}, {"\x1bOR", {0, 61}}, {"\x1bOS", {0, 62}}}},
    {"F1-F5 as ESC [ n ~",
     {{"\x1b[11~", {0, 59}},
      {"\x1b[12~", {0, 60}},
      {"\x1b[13~", {0, 61}},
      {"\x1b[14~", {0, 62}},
      {"\x1b[15~", {0, 63}}}},
    {"F6-F10",
     {{"\x1b[17~", {0, 64}},
      {"\x1b[18~", {0, 65}},
      {"\x1b[19~", {0, 66}},
      {"\x1b[20~", {0, 67}},
      {"\x1b[21~", {0, 68}}}},
    {"F11 F12", {{"\x1b[23~", {0, 133}}, {"\x1b[24~", {0, 134}}}},
    {"Linux console F1-F5",
     {{"\x1b[[A", {0, 59}},
      {"\x1b[[B", {0, 60}},
      {"\x1b[[C", {0, 61}},
      {"\x1b[[D", {0, 62}},
      {"\x1b[[E", {0, 63}}}},
    {"arrows as ESC [", {{"\x1b[A", {0, 72}}, {"\x1b[B", {0, 80}}, {"\x1b[C", {0, 77}}, {"\x1b[D", {0, 75}}}},
    {"arrows as ESC O", {{"\x1bOA", {0, 72}}, {"\x1bOB", {0, 80}}, {"\x1bOC", {0, 77}}, {"\x1bOD", {0, 75}}}},
    {"Home and End",
     {{"\x1b[H", {0, 71}},
      {"\x1b[F", {0, 79}},
      {"\x1bOH", {0, 71}},
      {"\x1bOF", {0, 79}},
      {"\x1b[1~", {0, 71}},
      {"\x1b[4~", {0, 79}},
      {"\x1b[7~", {0, 71}},
      {"\x1b[8~", {0, 79}}}},
    {"Ins Del PgUp PgDn",
     {{"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}}, {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}}}},
    {"with modifiers",
     {{"\x1b[1;5A", {0, 72}},
      {"\x1b[1;2P", {0, 59}},
      {"\x1b[15;2~", {0, 63}},
      {"\x1b[3;5~", {0, 83}},
      {"\x1bO5S", {0, 62}}}},
    {"unknown sequences read as 0 0",
     {{"\x1b[99~", {0, 0}},
      {"\x1b[Z", {0, 0}},
      {"\x1b[?1;2c", {0, 0}},
      {"\x1b[[Z", {0, 0}},
      {"\x1bOz", {0, 0}}}},
    {"Alt and a key reads as 0 0",
     {{"\x1b"
       "a",
       {0, 0}},
      {"\x1b\xc3\xa4", {0, 0}}}},
    {"a key right after a sequence", {{"\x1b[99~x\x1b[Ay", {0, 0, 120, 0, 72, 121}}}},
    {"UTF-8 characters", {{"\xc3\xa4", {228}}, {"\xe2\x82\xac", {8364}}, {"\xf0\x9f\x98\x80", {128512}}}},
    {"Latin-1 letters",
     {{"\xe4", {228}},
      {"\xe4"
       "b",
       {228, 98}}}},
    {"broken UTF-8", {{"\xc3(", {195, 40}}, {"\xe0\x80\x80", {0xFFFD}}, {"\xed\xa0\x80", {0xFFFD}}}},
};

std::vector<std::string> linesOf(const std::vector<int>& codes, const char* mode) {
    std::vector<std::string> lines;
    for (int code : codes) lines.push_back("ok " + std::to_string(code) + " " + mode);
    return lines;
}

TEST(Keyboard, TerminalKeysWithoutEcho) {
    for (const auto& c : keyCases) {
        SCOPED_TRACE(c.what);
        std::vector<int> codes;
        for (const auto& step : c.steps) codes.insert(codes.end(), step.codes.begin(), step.codes.end());
        PtyProcess p({probe, "keys", std::to_string(codes.size()), "0"});
        std::size_t expected = 0;
        for (const auto& step : c.steps) {
            // Only while the probe sits in its read, so nothing meets the line mode's echo.
            ASSERT_TRUE(p.waitForKeyMode());
            p.send(step.bytes);
            expected += step.codes.size();
            ASSERT_TRUE(p.waitForLines(expected)) << p.output();
        }
        int status = p.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Exactly the probe's lines: any echo would show among them. "cooked" after each read
        // says the mode was given back right after it.
        EXPECT_EQ(zwirb_test::splitLines(p.output()), linesOf(codes, "cooked"));
        EXPECT_TRUE(lineMode(p.mode()));
    }
}

struct EndCase {
    const char* what;
    std::vector<std::string> args;
    const char* send;  // bytes sent while the probe reads, or null
    int signal;        // sent while the probe reads, or 0
    std::vector<std::string> lines;
    bool exited;  // else ended by a signal
    int value;    // exit code or signal
};

const EndCase endCases[] = {
    {"normal exit", {"keys", "1", "0"}, "a", 0, {"ok 97 cooked"}, true, 0},
    {"non-zero exit", {"keys", "1", "3"}, "a", 0, {"ok 97 cooked"}, true, 3},
    {"Ctrl-C at a read", {"keys", "5", "0"}, "\x03", 0, {"break 1 cooked"}, true, 0},
    {"Ctrl-C between sequence bytes", {"keys", "5", "0"}, "\x1b[\x03", 0, {"break 1 cooked"}, true, 0},
    {"break noted before the read", {"raised"}, nullptr, 0, {"break 1 cooked"}, true, 0},
    {"SIGTERM at a read", {"keys", "5", "0"}, nullptr, SIGTERM, {}, false, SIGTERM},
    {"SIGHUP at a read", {"keys", "5", "0"}, nullptr, SIGHUP, {}, false, SIGHUP},
    {"SIGQUIT at a read", {"keys", "5", "0"}, nullptr, SIGQUIT, {}, false, SIGQUIT},
};

// The probe's lines on its terminal. Under qemu-user (the tests of a cross build) the emulator
// adds a line of its own where the probe ends by a signal that dumps core; that line is no
// output of the probe and is left out.
std::vector<std::string> probeLines(const std::string& output) {
    std::vector<std::string> lines = zwirb_test::splitLines(output);
    std::erase_if(
        lines, [](const std::string& line) { return line.rfind("qemu: uncaught target signal ", 0) == 0; });
    return lines;
}

TEST(Keyboard, TerminalModeComesBackAtEveryEnd) {
    for (const auto& c : endCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {probe};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PtyProcess p(argv);
        if (c.send != nullptr || c.signal != 0) ASSERT_TRUE(p.waitForKeyMode());
        if (c.send != nullptr) p.send(c.send);
        if (c.signal != 0) kill(p.pid(), c.signal);
        int status = p.finish();
        if (c.exited) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.value) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.value) << status;
        }
        EXPECT_EQ(probeLines(p.output()), c.lines);
        EXPECT_TRUE(lineMode(p.mode()));
    }
}

struct ByteCase {
    std::string input;
    std::vector<std::string> lines;
};

const ByteCase byteCases[] = {
    {"ab\n", {"ok 97 -", "ok 98 -", "ok 13 -", "end -"}},   {"\r\n", {"ok 13 -", "ok 13 -", "end -"}},
    {"\x1b[A", {"ok 27 -", "ok 91 -", "ok 65 -", "end -"}}, {"\xc3\xa4", {"ok 195 -", "ok 164 -", "end -"}},
    {"\x1a\x04", {"ok 26 -", "ok 4 -", "end -"}},           {"", {"end -"}},
};

TEST(Keyboard, OffATerminalEachByteIsAKey) {
    for (const auto& c : byteCases) {
        auto run = zwirb_test::runCaptured({probe, "keys", "100", "0"}, c.input);
        EXPECT_EQ(zwirb_test::splitLines(run.out), c.lines) << c.input;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
    }
}

// Off a terminal, on a pipe that stays open and empty: the break must end the blocked read.
TEST(Keyboard, OffATerminalBreakEndsTheWait) {
    struct BreakCase {
        std::vector<std::string> args;
        int breakAfterMs;  // -1: the probe notes a break itself before reading
    };
    const BreakCase breakCases[] = {
        {{"keys", "5", "0"}, 300},
        {{"raised"}, -1},
    };
    for (const auto& c : breakCases) {
        int in[2];
        int out[2];
        ASSERT_EQ(pipe(in), 0);
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv = {const_cast<char*>(probe.c_str())};
            for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        if (c.breakAfterMs >= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.breakAfterMs));
            kill(pid, SIGINT);
        }
        std::string text;
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        waitpid(pid, &status, 0);
        close(in[1]);
        close(out[0]);
        EXPECT_EQ(text, "break 1 -\n") << c.breakAfterMs;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Stopped at a read, by Ctrl-Z or by SIGSTOP, and brought back with "fg" by a shell that has
// set its own mode meanwhile (as bash does): the read goes on in key mode, without echo. Ctrl-Z,
// which the program sees, also gives the terminal back as it was before the program started.
TEST(Keyboard, StopAtAReadAndGoOn) {
    struct StopCase {
        const char* what;
        bool suspendKey;  // Ctrl-Z typed; else SIGSTOP sent, which no handler sees
        std::string stopped;
    };
    const StopCase stopCases[] = {{"Ctrl-Z", true, "[job stopped; terminal as before]"},
                                  {"SIGSTOP", false, "[job stopped; terminal changed]"}};
    for (const auto& c : stopCases) {
        SCOPED_TRACE(c.what);
        zwirb_test::TempDir dir;
        const std::string pidFile = dir.at("pid");
        PtyProcess p({jobShell, "-pidfile", pidFile, "--", probe, "keys", "1", "0"});
        ASSERT_TRUE(p.waitForKeyMode());
        if (c.suspendKey) {
            p.send("\x1a");
        } else {
            kill(std::stoi(zwirb_test::readFile(pidFile)), SIGSTOP);
        }
        ASSERT_TRUE(p.waitForText("[job stopped")) << p.output();
        kill(p.pid(), SIGUSR1);
        ASSERT_TRUE(p.waitForKeyMode()) << "key mode not taken again";
        p.send("a");
        int status = p.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(zwirb_test::splitLines(p.output()), (std::vector<std::string>{c.stopped, "ok 97 cooked"}));
        EXPECT_TRUE(lineMode(p.mode()));
    }
}

}  // namespace
