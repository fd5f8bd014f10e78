// The built zwirb on a pseudo-terminal: the questions answered by typed keys (J, N, Y, Esc,
// a function key, Ctrl-C), the break key inside the decoder, and the intensity switches, which
// appear in the expected texts as <H> and <L> (see renderTerminal); a reset of all attributes
// would show as <0>, and never comes. Where two sets take part, {A} and {B} are their base
// names in the directory's listing order.

#include <gtest/gtest.h>

#include <cctype>

#include "e2e_support.h"

namespace e2e {
namespace {

FileSpec part(const std::string& base) {
    std::string upper;
    for (char c : base) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return partSet(base, upper + ".TXT", 2)[0];
}

// Names the same original as part("logbook"), so that the correction and the part belong to one
// set.
const FileSpec kCorrection = text("logbook.cor", correctionText("LOGBOOK.TXT"));
// Also expected when the only set is declined with "n": nothing is left to work on, yet the status
// stays 0.
const std::string kNothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit zwirb -h\n";
const std::string kAsk = "[J/N/Esc] ?";
// Not contained in kAsk, where "/Esc" follows the N, so a step waiting for this text cannot be met
// by a decode question.
const std::string kAskAbort = "[J/N] ?";
// Starts with the <L> that ends the bright question before it. The case with the break key cuts
// these three characters off, because the intensity is already low while the decoder runs.
const std::string kAbortQuestion = "<L>\n<H>\nZwirbelhut abbrechen [J/N] ?\a<L>\n";

std::string asked(const std::string& subject) { return subject + " decodieren [J/N/Esc] ?"; }

// One case of the table. Its designated initializers must keep the order of these fields, and
// those with a default may be left out.
struct TerminalRun {
    std::string name;
    std::vector<std::string> args = {};
    std::vector<FileSpec> files;
    std::string script = {};
    std::vector<std::string> env = {};
    std::vector<KeyStep> keys;
    std::string out;  // expected, rendered, after the banner
    int status;
    // First arguments of the decoder calls, in order; an empty list demands that the decoder was
    // never called.
    std::vector<std::string> calls = {};
};

const std::vector<FileSpec> kOne = {part("logbook")};
// Both base names have five letters, which the test relies on when it cuts them out of the file
// names.
const std::vector<FileSpec> kTwo = {part("alpha"), part("bravo")};

// Each key step pairs a text to wait for with the keys typed then. A lone "\x1b" is Esc, while
// "\x1bOP" is a function key that starts with the same byte: it brings the question twice more, so
// an empty step lets the second one pass and "n" answers the third. Aborting gives status 10 and a
// report without the list of written files, Ctrl-C at a question 255. With NO_COLOR or a dumb
// terminal the same dialogue must come without <H> and <L>.
const TerminalRun kTerminalRuns[] = {
    {.name = "m_answered_j",
     .args = {"/m"},
     .files = kOne,
     .keys = {{kAsk, "j"}},
     .out = "<H>\n" + asked("LOGBOOK.Pxx") +
            "\nDecodieren von LOGBOOK.Pxx\n<L>7plus stand-in: logbook.p01\n" + report({"LOGBOOK"}, {}, true) +
            filesWritten({"LOGBOOK.Pxx: logbook.txt"}, true),
     .status = 0,
     .calls = {"logbook.p01"}},
    {.name = "m_answered_n",
     .args = {"/m"},
     .files = kOne,
     .keys = {{kAsk, "n"}},
     .out = "<H>\n" + asked("LOGBOOK.Pxx") + "<L>\nOk, LOGBOOK.Pxx wird nicht bearbeitet.\n" + kNothingFound,
     .status = 0},
    {.name = "m_esc_then_n_goes_on_with_the_next_file",
     .args = {"/m"},
     .files = kTwo,
     .keys = {{kAsk, "\x1b"}, {kAskAbort, "n"}, {kAsk, "j"}},
     .out = "<H>\n" + asked("{A}.Pxx") + kAbortQuestion + "<H>\n" + asked("{B}.Pxx") +
            "\nDecodieren von {B}.Pxx\n<L>7plus stand-in: {b}.p01\n" + report({"{B}"}, {}, true) +
            filesWritten({"{B}.Pxx: {b}.txt"}, true),
     .status = 0,
     .calls = {"{b}.p01"}},
    {.name = "m_esc_then_j_keeps_the_earlier_decode",
     .args = {"/m"},
     .files = kTwo,
     .keys = {{kAsk, "j"}, {kAsk, "\x1b"}, {kAskAbort, "j"}},
     .out = "<H>\n" + asked("{A}.Pxx") + "\nDecodieren von {A}.Pxx\n<L>7plus stand-in: {a}.p01\n<H>\n" +
            asked("{B}.Pxx") + kAbortQuestion + "<H>\nZwirbelhut beendet.\n<L>" + report({"{A}"}, {}, true),
     .status = 10,
     .calls = {"{a}.p01"}},
    {.name = "m_function_key_asks_twice_more",
     .args = {"/m"},
     .files = kOne,
     .keys = {{kAsk, "\x1bOP"}, {kAsk, ""}, {kAsk, "n"}},
     .out = "<H>\n" + asked("LOGBOOK.Pxx") + "\n" + asked("LOGBOOK.Pxx") + "\n" + asked("LOGBOOK.Pxx") +
            "<L>\nOk, LOGBOOK.Pxx wird nicht bearbeitet.\n" + kNothingFound,
     .status = 0},
    {.name = "m_ctrl_c_at_the_question",
     .args = {"/m"},
     .files = kOne,
     .keys = {{kAsk, "\x03"}},
     .out = "<H>\n" + asked("LOGBOOK.Pxx") + "<L>^C\n",
     .status = 255},
    {.name = "m_correction_asked_first",
     .args = {"/m"},
     .files = {part("logbook"), kCorrection},
     .keys = {{kAsk, "Y"}, {kAsk, "j"}},
     .out = "<H>\nLOGBOOK.Pxx mit LOGBOOK.COR korrigieren [J/N/Esc] ?\nKorrektur von LOGBOOK.Pxx mit "
            "LOGBOOK.COR\n<L>7plus stand-in: logbook.cor\n<H>\n" +
            asked("LOGBOOK.Pxx") + "\nDecodieren von LOGBOOK.Pxx\n<L>7plus stand-in: logbook.p01\n" +
            report({"LOGBOOK"}, {}, true) + filesWritten({"LOGBOOK.Pxx: logbook.txt"}, true),
     .status = 0,
     .calls = {"logbook.cor", "logbook.p01"}},
    {.name = "break_key_inside_the_decoder",
     .files = kOne,
     .script = "logbook.p01 break\n",
     .keys = {{kAskAbort, "j"}},
     .out = "<H>\nDecodieren von LOGBOOK.Pxx\n<L>7plus stand-in: logbook.p01\n  break\n" +
            kAbortQuestion.substr(3) + "<H>\nZwirbelhut beendet.\n<L>" + report({}, {}, true),
     .status = 10,
     .calls = {"logbook.p01"}},
    {.name = "no_color_set",
     .args = {"/m"},
     .files = kOne,
     .env = {"NO_COLOR=1"},
     .keys = {{kAsk, "j"}},
     .out = "\n" + asked("LOGBOOK.Pxx") + "\nDecodieren von LOGBOOK.Pxx\n7plus stand-in: logbook.p01\n" +
            report({"LOGBOOK"}, {}) + filesWritten({"LOGBOOK.Pxx: logbook.txt"}),
     .status = 0,
     .calls = {"logbook.p01"}},
    {.name = "dumb_terminal",
     .args = {"/m"},
     .files = kOne,
     .env = {"TERM=dumb"},
     .keys = {{kAsk, "j"}},
     .out = "\n" + asked("LOGBOOK.Pxx") + "\nDecodieren von LOGBOOK.Pxx\n7plus stand-in: logbook.p01\n" +
            report({"LOGBOOK"}, {}) + filesWritten({"LOGBOOK.Pxx: logbook.txt"}),
     .status = 0,
     .calls = {"logbook.p01"}},
};

// Names a case by its name alone in test listings.
void PrintTo(const TerminalRun& c, std::ostream* os) { *os << c.name; }

class TerminalTest : public ::testing::TestWithParam<TerminalRun> {};

TEST_P(TerminalTest, KeysAndScreen) {
    const TerminalRun& c = GetParam();
    Sandbox box;
    for (const FileSpec& file : c.files) box.put(file);
    std::vector<std::pair<std::string, std::string>> keys;
    // Just the cases with both sets fill the placeholders; for the others keys stays empty.
    const std::vector<std::string> order = box.listingOrder({"alpha.p01", "bravo.p01"});
    if (order.size() == 2) {
        const std::string a = order[0].substr(0, 5), b = order[1].substr(0, 5);
        auto upper = [](std::string s) {
            for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return s;
        };
        // If bravo.p01 is listed first, {A} becomes BRAVO, {a} bravo, {B} ALPHA and {b} alpha.
        keys = {{"A", upper(a)}, {"B", upper(b)}, {"a", a}, {"b", b}};
    }
    RunSetup run;
    run.args = c.args;
    run.path = ZWIRB_STANDIN_DIR;
    run.script = c.script;
    run.extraEnv = c.env;

    const Result result = runOnTerminal(box, run, c.keys);
    // Stops here on a timeout, as the comparisons below would judge an unfinished screen.
    ASSERT_FALSE(result.timedOut) << renderTerminal(result.out);
    EXPECT_EQ(result.stepsLeft, "") << "this text never came";
    std::string rest;
    const std::string screen = renderTerminal(result.out);
    EXPECT_TRUE(splitBanner(screen, &rest)) << screen;
    EXPECT_EQ(rest, fill(c.out, keys));
    EXPECT_EQ(result.status, c.status);
    std::vector<std::string> calls;
    for (const std::string& call : c.calls) calls.push_back(fill(call, keys));
    // Compares number and order too, so a surplus call fails even when the screen is right.
    EXPECT_EQ(box.decoderCalls(), calls);
}

// The case name becomes part of the test name unchanged, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Terminal, TerminalTest, ::testing::ValuesIn(kTerminalRuns),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
