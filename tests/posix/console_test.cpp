// The console on real terminals, pipes and failing devices: intensity escapes only where they
// are wanted, every byte written despite signals and partial writes, and failures reported.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using zwirb_test::EnvChanges;

const std::string probe = ZWIRB_KEY_PROBE;

// The end gives back normal intensity only, never a reset of all attributes (SGR 0), so the
// colours the user set stay.
const std::string withEscapes = "A\x1b[1mB\x1b[22mC\n\x1b[22m";
const std::string plain = "ABC\n";

struct EscapeCase {
    const char* what;
    bool terminal;
    EnvChanges env;
    std::string out;
};

const EscapeCase escapeCases[] = {
    {"terminal", true, {{"TERM", "xterm"}, {"NO_COLOR", std::nullopt}}, withEscapes},
    {"dumb terminal", true, {{"TERM", "dumb"}, {"NO_COLOR", std::nullopt}}, plain},
    {"no TERM", true, {{"TERM", std::nullopt}, {"NO_COLOR", std::nullopt}}, plain},
    {"NO_COLOR", true, {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, plain},
    {"empty NO_COLOR counts as unset", true, {{"TERM", "xterm"}, {"NO_COLOR", ""}}, withEscapes},
    {"pipe", false, {{"TERM", "xterm"}, {"NO_COLOR", std::nullopt}}, plain},
};

TEST(Console, IntensityEscapesOnlyToATerminalThatWantsThem) {
    for (const auto& c : escapeCases) {
        if (c.terminal) {
            zwirb_test::PtyProcess p({probe, "console"}, c.env);
            int status = p.finish();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
            // Standard error shares the terminal; its line comes after the console's.
            EXPECT_EQ(p.output(), c.out + "E\n") << c.what;
        } else {
            auto run = zwirb_test::runCaptured({probe, "console"}, "", c.env);
            EXPECT_EQ(run.out, c.out) << c.what;
            EXPECT_EQ(run.err, "E\n") << c.what;
        }
    }
}

// Ended by a signal, or by an exit that nothing flushed before, while high intensity is on: what
// the console holds comes out, then normal intensity (the probe's own line about the key, which
// it writes past the console, comes first).
TEST(Console, NormalIntensityGivenBackAtEveryEnd) {
    struct EndCase {
        EnvChanges env;
        int signal;  // sent at the key read; 0: a key is typed and the probe exits
        std::string out;
    };
    const EnvChanges escapes = {{"TERM", "xterm"}, {"NO_COLOR", std::nullopt}};
    const EnvChanges noEscapes = {{"TERM", "xterm"}, {"NO_COLOR", "1"}};
    const EndCase endCases[] = {
        {escapes, SIGTERM, "\x1b[1mH\x1b[22m"},
        {noEscapes, SIGTERM, "H"},
        {escapes, 0, "ok 97 cooked\n\x1b[1mH\x1b[22m"},
        {noEscapes, 0, "ok 97 cooked\nH"},
    };
    for (const auto& c : endCases) {
        zwirb_test::PtyProcess p({probe, "high-key"}, c.env);
        ASSERT_TRUE(p.waitForKeyMode());
        if (c.signal != 0) {
            kill(p.pid(), c.signal);
        } else {
            p.send("a");
        }
        int status = p.finish();
        if (c.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(p.output(), c.out);
    }
}

// Puts fd onto standard output for the lifetime of the object.
class StdoutTo {
  public:
    explicit StdoutTo(int fd) : saved_(dup(1)) { dup2(fd, 1); }
    ~StdoutTo() {
        dup2(saved_, 1);
        close(saved_);
    }

  private:
    int saved_;
};

TEST(Console, WriteFailuresComeBack) {
    static char name[] = "zwirb_posix_tests";
    static char* argv[] = {name, nullptr};
    platform::platformInit(1, argv);  // SIGPIPE ignored from here on
    struct FailCase {
        const char* what;
        int err;
    };
    const FailCase failCases[] = {{"full device", ENOSPC}, {"pipe without reader", EPIPE}};
    for (const auto& c : failCases) {
        int fd = -1;
        if (c.err == ENOSPC) {
            fd = open("/dev/full", O_WRONLY);
        } else {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            close(ends[0]);
            fd = ends[1];
        }
        ASSERT_GE(fd, 0);
        int write = 0;
        int lineEnd = 0;
        int flush = 0;
        {
            StdoutTo redirect(fd);
            write = platform::consoleWrite("text", 4);
            lineEnd = platform::consoleLineEnd();
            flush = platform::consoleFlush();
        }
        close(fd);
        // Off a terminal the output waits in the buffer, so the failure comes back from the flush.
        EXPECT_EQ(write, 0) << c.what;
        EXPECT_EQ(lineEnd, 0) << c.what;
        EXPECT_EQ(flush, c.err) << c.what;
    }
}

void noteSignal(int) {}

// A big write into a slow pipe, hit by signals without SA_RESTART all along: every byte must
// arrive once and in order, through the partial writes and EINTRs the signals cause.
TEST(Console, WritesEverythingDespiteSignalsAndPartialWrites) {
    struct sigaction act {};
    act.sa_handler = noteSignal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &act, &before), 0);
    std::string text;
    for (int i = 0; text.size() < (4u << 20); i++) text += std::to_string(i) + ",";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char buffer[1000];
        ssize_t got = 0;
        while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    std::atomic<bool> writing{true};
    pthread_t writer = pthread_self();
    std::thread signaller([&] {
        while (writing) {
            pthread_kill(writer, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    int err = -1;
    {
        StdoutTo redirect(ends[1]);
        err = platform::consoleWrite(text.data(), text.size());
    }
    writing = false;
    signaller.join();
    close(ends[1]);
    reader.join();
    close(ends[0]);
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
}

}  // namespace
