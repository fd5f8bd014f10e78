// Whole runs of the built zwirb as a careful Linux program: a mail saved just before the run,
// the user's colours, standard descriptors that the parent left closed, signals it left ignored
// or blocked, and the terminal around a decoder that leaves it raw, at Ctrl-Z and "fg", and at
// an ending signal while the decoder runs. The job shell starts zwirb under each condition; the
// coder is the stand-in, or the child probe of the backend's tests where it must do what the
// stand-in cannot (leave the terminal raw, hold on, report how it was started).

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "e2e_support.h"

namespace e2e {
namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const std::string kHeader = " go_7+. 001 of 001 LOGBOOK.TXT  0000100 0000 001 (7PLUS v2.2)";
const FileSpec kPart = text("logbook.p01", kHeader + "\n");
const std::string kAsk = "[J/N/Esc] ?";
const std::string kDecoded = msg("Decodieren von LOGBOOK.Pxx");
const std::string kStopped = "[job stopped; terminal as before]";

// A folder holding the child probe as "7plus"; the run's ZWIRB_CHILD_MODE says what it does.
std::string probeCoder(const Sandbox& box) {
    const std::string dir = box.aux + "/probe";
    std::filesystem::create_directory(dir);
    std::filesystem::create_symlink(ZWIRB_CHILD_PROBE, dir + "/7plus");
    return dir;
}

// A run whose coder is the child probe doing mode ({aux} filled in).
RunSetup probeRun(const Sandbox& box, const std::vector<std::string>& args, const std::string& mode) {
    RunSetup run;
    run.args = args;
    run.path = probeCoder(box);
    // As a coder that decodes: the original of the header lines here is written on each run.
    run.extraEnv = {"ZWIRB_CHILD_MODE=" + fill(mode, {{"aux", box.aux}}), "ZWIRB_CHILD_ORIGINAL=logbook.txt"};
    return run;
}

// The terminal is back in its normal mode: lines edited, keys echoed, output processed.
bool normalMode(const termios& mode) {
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0 && (mode.c_oflag & OPOST) != 0;
}

// The parameters of every SGR sequence (ESC [ ... m) in the output, in order.
std::vector<std::string> sgrParameters(const std::string& raw) {
    std::vector<std::string> found;
    for (std::size_t at = raw.find("\x1b["); at != std::string::npos; at = raw.find("\x1b[", at + 1)) {
        std::size_t end = raw.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && raw[end] == 'm') found.push_back(raw.substr(at + 2, end - at - 2));
    }
    return found;
}

std::vector<std::string> options(std::initializer_list<std::pair<const char*, int>> pairs) {
    std::vector<std::string> words;
    for (const auto& [option, value] : pairs) {
        words.push_back(option);
        words.push_back(std::to_string(value));
    }
    return words;
}

// ---- A mail saved just before the run ----

// Two mails saved right before the run, within the same tick of the clock that stamps files.
// The one the scan meets first is offered and extracted; its extraction writes the other one
// anew, which then counts as written since the start and is not offered. {A} and {B} are the
// mails in listing order.
struct FreshMailRun {
    std::string name;
    std::vector<std::string> args;
    std::string input = {};
    std::string offer = {};  // what comes before the extraction
};

const FreshMailRun kFreshMailRuns[] = {
    {.name = "g", .args = {"/g"}},
    {.name = "g_recent_only", .args = {"/gt"}},
    {.name = "s_answered_j", .args = {"/s"}, .input = "j", .offer = "\n{A} extrahieren [J/N/Esc] ?"},
};

void PrintTo(const FreshMailRun& c, std::ostream* os) { *os << c.name; }

class FreshMailTest : public ::testing::TestWithParam<FreshMailRun> {};

TEST_P(FreshMailTest, SavedJustBeforeIsOfferedWrittenSinceIsNot) {
    const FreshMailRun& c = GetParam();
    Sandbox box;
    const std::string mail = "From DL1XYZ\nSubject: Logbuch\n\n";
    box.put(text("post1.txt", mail, 0));
    box.put(text("post2.txt", mail, 0));
    const std::vector<std::string> order = box.listingOrder({"post1.txt", "post2.txt"});
    ASSERT_EQ(order.size(), 2u);
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"A", upper(order[0])}, {"a", order[0]}, {"b", order[1]}};
    RunSetup run;
    run.args = c.args;
    run.path = ZWIRB_STANDIN_DIR;
    run.input = c.input;
    for (const auto& [self, other] : {std::pair{"post1.txt", "post2.txt"}, {"post2.txt", "post1.txt"}}) {
        run.script += std::string(self) + " write logbook.p01 " + kHeader + "\n";
        run.script += std::string(self) + " write " + other + " Neu geschrieben\n";
    }

    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest, fill(c.offer + msg("Extrahieren von 7Plus-Files aus {A}") + coder("{a} -x") +
                             wrote("logbook.p01") + wrote("{b}") + kDecoded + coder("logbook.p01") +
                             report({"LOGBOOK"}, {}) + filesWritten({"LOGBOOK.Pxx: logbook.txt"}),
                         keys));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{fill("{a}|-x", keys), "logbook.p01"}));
}

INSTANTIATE_TEST_SUITE_P(Conduct, FreshMailTest, ::testing::ValuesIn(kFreshMailRuns),
                         [](const auto& info) { return info.param.name; });

// ---- The user's colours ----

// Whatever way the run ends, the program has changed intensity only (SGR 1 and 22, never a
// reset of all attributes, SGR 0, which would take the user's colours away), and the last
// change is back to normal; a normal end writes it last of all.
struct ColourRun {
    std::string name;
    std::vector<std::string> args;
    std::vector<ShellStep> steps = {};
    int status;
};

const ColourRun kColourRuns[] = {
    {.name = "decoded", .args = {"/m"}, .steps = {{kAsk, "j"}}, .status = 0},
    {.name = "nothing_found", .args = {"/d"}, .status = 0},
    {.name = "ctrl_c_at_a_question", .args = {"/m"}, .steps = {{kAsk, "\x03"}}, .status = 255},
    {.name = "sigterm_at_a_question",
     .args = {"/m"},
     .steps = {{kAsk, "", SIGTERM}},
     .status = 128 + SIGTERM},
    {.name = "invalid_option", .args = {"/z"}, .status = 6},
};

void PrintTo(const ColourRun& c, std::ostream* os) { *os << c.name; }

class ColourTest : public ::testing::TestWithParam<ColourRun> {};

TEST_P(ColourTest, OnlyIntensityChangesAndNormalComesLast) {
    const ColourRun& c = GetParam();
    Sandbox box;
    box.put(kPart);
    RunSetup run;
    run.args = c.args;
    run.path = ZWIRB_STANDIN_DIR;

    const ShellResult shell = runInShell(box, run, {}, c.steps);
    ASSERT_FALSE(shell.result.timedOut) << shell.raw;
    EXPECT_EQ(shell.result.stepsLeft, "");
    EXPECT_EQ(shell.result.status, c.status);
    const std::vector<std::string> sgr = sgrParameters(shell.raw);
    ASSERT_FALSE(sgr.empty()) << shell.raw;
    for (const std::string& p : sgr) EXPECT_TRUE(p == "1" || p == "22") << "ESC [" << p << "m";
    EXPECT_EQ(sgr.back(), "22");
    const std::string normal = "\x1b[22m";
    if (c.status == 0) {
        EXPECT_EQ(shell.raw.substr(shell.raw.size() - std::min(shell.raw.size(), normal.size())), normal);
    }
}

INSTANTIATE_TEST_SUITE_P(Conduct, ColourTest, ::testing::ValuesIn(kColourRuns),
                         [](const auto& info) { return info.param.name; });

// ---- Standard descriptors and signals as the parent left them ----

// Off a terminal, started with standard descriptors closed or signals ignored or blocked: the
// run goes on as with them open and at their defaults. The coder (the child probe) reports
// its descriptors into aux/fds ("null" for /dev/null), or ends with 0 only when it finds every
// signal at its default and none blocked.
struct ParentRun {
    std::string name;
    std::vector<std::string> args = {};
    std::vector<std::string> options;
    std::string coderMode;  // ZWIRB_CHILD_MODE; {aux} is filled in
    std::string out = {};   // after the banner; "" for no output at all
    int status;
    std::string fds = {};  // what the coder reported
};

const std::string kDecodedRun =
    kDecoded + report({"LOGBOOK"}, {}) + filesWritten({"LOGBOOK.Pxx: logbook.txt"});
// An ignored SIGHUP is nohup's and stays so, for the decoder too; the ending runs show it.
const std::vector<int> kReliedOn = {SIGCHLD, SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,
                                    SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};

std::vector<std::string> each(const char* option, const std::vector<int>& signals) {
    std::vector<std::string> words;
    for (int sig : signals) {
        words.push_back(option);
        words.push_back(std::to_string(sig));
    }
    return words;
}

std::vector<int> allCatchable() {
    std::vector<int> signals;
    for (int sig = 1; sig < 32; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) signals.push_back(sig);
    }
    return signals;
}

const ParentRun kParentRuns[] = {
    {.name = "input_closed_at_a_question",
     .args = {"/m"},
     .options = options({{"-close", 0}}),
     .coderMode = "fds {aux}/fds",
     .out = "\nLOGBOOK.Pxx decodieren [J/N/Esc] ?^C\n",
     .status = 255},
    {.name = "input_closed",
     .options = options({{"-close", 0}}),
     .coderMode = "fds {aux}/fds",
     .out = kDecodedRun,
     .status = 0,
     .fds = "null kept kept"},
    {.name = "output_closed",
     .options = options({{"-close", 1}}),
     .coderMode = "fds {aux}/fds",
     .status = 0,
     .fds = "kept null kept"},
    {.name = "error_output_closed",
     .options = options({{"-close", 2}}),
     .coderMode = "fds {aux}/fds",
     .out = kDecodedRun,
     .status = 0,
     .fds = "kept kept null"},
    {.name = "all_closed",
     .options = options({{"-close", 0}, {"-close", 1}, {"-close", 2}}),
     .coderMode = "fds {aux}/fds",
     .status = 0,
     .fds = "null null null"},
    {.name = "sigchld_ignored",
     .options = options({{"-ignore", SIGCHLD}}),
     .coderMode = "signals",
     .out = kDecodedRun,
     .status = 0},
    {.name = "relied_on_signals_ignored",
     .options = each("-ignore", kReliedOn),
     .coderMode = "signals",
     .out = kDecodedRun,
     .status = 0},
    {.name = "all_signals_blocked",
     .options = each("-block", allCatchable()),
     .coderMode = "signals",
     .out = kDecodedRun,
     .status = 0},
};

void PrintTo(const ParentRun& c, std::ostream* os) { *os << c.name; }

class ParentTest : public ::testing::TestWithParam<ParentRun> {};

TEST_P(ParentTest, RunGoesOnAsUsual) {
    const ParentRun& c = GetParam();
    Sandbox box;
    box.put(kPart);
    const Result result = runPipedInShell(box, probeRun(box, c.args, c.coderMode), c.options);
    ASSERT_FALSE(result.timedOut) << result.out;
    if (c.out.empty()) {
        EXPECT_EQ(result.out, "");
    } else {
        std::string rest;
        EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
        EXPECT_EQ(rest, c.out);
    }
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(fileContent(box.aux + "/fds"), c.fds);
}

INSTANTIATE_TEST_SUITE_P(Conduct, ParentTest, ::testing::ValuesIn(kParentRuns),
                         [](const auto& info) { return info.param.name; });

// ---- The terminal around the decoder ----

// A decoder that leaves the terminal raw (no line editing, no echo, no carriage return before a
// line end): after its run the program has its own mode again, so the next question reads its
// key without echo and no line steps down the screen; at the end the terminal has the mode
// found at start, also when that echoes no control characters (stty -echoctl).
TEST(RawDecoder, TerminalGivenBackAfterEachRun) {
    for (bool echoctl : {true, false}) {
        SCOPED_TRACE(echoctl ? "echoctl" : "-echoctl");
        Sandbox box;
        // Two sets of two originals, each written by its own run.
        box.put(text("alpha.p01", " go_7+. 001 of 001 ALPHA.TXT    0000100 0000 001 (7PLUS v2.2)\n"));
        box.put(text("bravo.p01", " go_7+. 001 of 001 BRAVO.TXT    0000100 0000 001 (7PLUS v2.2)\n"));
        const std::vector<std::string> order = box.listingOrder({"alpha.p01", "bravo.p01"});
        ASSERT_EQ(order.size(), 2u);
        const std::string a = upper(order[0].substr(0, 5)), b = upper(order[1].substr(0, 5));
        const std::vector<std::string> shellOptions =
            echoctl ? std::vector<std::string>{} : std::vector<std::string>{"-echoctl"};
        RunSetup run = probeRun(box, {"/m"}, "raw");
        run.extraEnv.back() = "ZWIRB_CHILD_ORIGINAL=*.txt";
        const ShellResult shell = runInShell(box, run, shellOptions, {{kAsk, "j"}, {kAsk, "j"}});
        ASSERT_FALSE(shell.result.timedOut) << shell.raw;
        EXPECT_EQ(shell.result.stepsLeft, "");
        EXPECT_EQ(shell.result.status, 0);
        std::string rest;
        EXPECT_TRUE(splitBanner(renderTerminal(shell.result.out), &rest));
        EXPECT_EQ(
            rest,
            "<H>\n" + a + ".Pxx decodieren [J/N/Esc] ?\nDecodieren von " + a + ".Pxx\n\n" + b +
                ".Pxx decodieren [J/N/Esc] ?\nDecodieren von " + b + ".Pxx\n<L>" + report({a, b}, {}, true) +
                filesWritten({a + ".Pxx: " + lower(a) + ".txt", b + ".Pxx: " + lower(b) + ".txt"}, true));
        for (std::size_t at = shell.raw.find('\n'); at != std::string::npos;
             at = shell.raw.find('\n', at + 1)) {
            ASSERT_TRUE(at > 0 && shell.raw[at - 1] == '\r') << "a line end without CR at " << at;
        }
        EXPECT_TRUE(normalMode(shell.endMode));
        EXPECT_EQ(shell.endMode.c_lflag & ECHOCTL, echoctl ? ECHOCTL : 0u);
    }
}

// Ctrl-Z at a question: the program stops with the terminal as it was before the start (the
// shell says so), and after "fg", from a shell that has set its own mode meanwhile, the
// question reads its key again without echo. Also when the parent ignored SIGTSTP, and with
// stty -echoctl.
TEST(Suspend, CtrlZAtAQuestionThenFg) {
    const std::vector<std::string> optionCases[] = {{}, {"-echoctl"}, options({{"-ignore", SIGTSTP}})};
    for (const auto& shellOptions : optionCases) {
        SCOPED_TRACE(shellOptions.empty() ? "plain" : shellOptions[0]);
        Sandbox box;
        box.put(kPart);
        RunSetup run;
        run.args = {"/m"};
        run.path = ZWIRB_STANDIN_DIR;

        const ShellResult shell =
            runInShell(box, run, shellOptions, {{kAsk, "\x1a"}, {kStopped, "", 0, true}, {"", "j"}});
        ASSERT_FALSE(shell.result.timedOut) << shell.raw;
        EXPECT_EQ(shell.result.stepsLeft, "") << shell.result.out;
        EXPECT_EQ(shell.result.status, 0);
        std::string rest;
        EXPECT_TRUE(splitBanner(renderTerminal(shell.result.out), &rest));
        EXPECT_EQ(rest, "<H>\nLOGBOOK.Pxx decodieren [J/N/Esc] ?<L>" + kStopped +
                            "\n<H>\nDecodieren von LOGBOOK.Pxx\n<L>" + coder("logbook.p01") +
                            report({"LOGBOOK"}, {}, true) + filesWritten({"LOGBOOK.Pxx: logbook.txt"}, true));
        EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{"logbook.p01"});
        EXPECT_TRUE(normalMode(shell.endMode));
    }
}

// An ending signal: while the decoder runs, it is passed on to the decoder, which is waited
// for (the child probe notes it, takes its time and notes that it is done); at a question it
// ends the run at once, also when the parent had blocked it. Either way the program ends by
// the signal with the terminal in its normal mode.
struct EndingRun {
    std::string name;
    std::vector<std::string> args = {};
    std::vector<std::string> options = {};
    std::string coderMode;
    std::vector<ShellStep> steps;
    int signal;
    std::string note = {};  // what the coder noted
};

const EndingRun kEndingRuns[] = {
    {.name = "sigterm_while_the_decoder_runs",
     .coderMode = "hold {aux}/note",
     .steps = {{"child-ready", "", SIGTERM}},
     .signal = SIGTERM,
     .note = "got " + std::to_string(SIGTERM) + " done"},
    {.name = "sighup_while_the_decoder_runs",
     .coderMode = "hold {aux}/note",
     .steps = {{"child-ready", "", SIGHUP}},
     .signal = SIGHUP,
     .note = "got " + std::to_string(SIGHUP) + " done"},
    // Under nohup the hang-up stays ignored and is not passed on; a later SIGTERM still is.
    {.name = "nohup_keeps_the_hangup_ignored",
     .options = options({{"-ignore", SIGHUP}}),
     .coderMode = "hold {aux}/note",
     .steps = {{"child-ready", "", SIGHUP}, {"", "", SIGTERM}},
     .signal = SIGTERM,
     .note = "got " + std::to_string(SIGTERM) + " done"},
    {.name = "blocked_sigterm_at_a_question",
     .args = {"/m"},
     .options = options({{"-block", SIGTERM}}),
     .coderMode = "hold {aux}/note",
     .steps = {{kAsk, "", SIGTERM}},
     .signal = SIGTERM},
};

void PrintTo(const EndingRun& c, std::ostream* os) { *os << c.name; }

class EndingTest : public ::testing::TestWithParam<EndingRun> {};

TEST_P(EndingTest, DecoderFirstThenTheProgram) {
    const EndingRun& c = GetParam();
    Sandbox box;
    box.put(kPart);
    const ShellResult shell = runInShell(box, probeRun(box, c.args, c.coderMode), c.options, c.steps);
    ASSERT_FALSE(shell.result.timedOut) << shell.raw;
    EXPECT_EQ(shell.result.stepsLeft, "");
    EXPECT_EQ(shell.result.status, 128 + c.signal);
    EXPECT_EQ(fileContent(box.aux + "/note"), c.note);
    EXPECT_TRUE(normalMode(shell.endMode));
}

INSTANTIATE_TEST_SUITE_P(Conduct, EndingTest, ::testing::ValuesIn(kEndingRuns),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
