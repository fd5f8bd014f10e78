// The file limits of both logs, the decoder search, the working directory, the break key and
// the fatal ends.

#include <gtest/gtest.h>

#include "base/end.h"
#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// Both limits end with these two messages. The tests compare them with the tail of the transcript,
// so nothing may be written after them.
const std::string limitEnd =
    msg("Maximal 255 Files können bearbeitet werden !\a") + msg("Zwirbelhut abgebrochen.");

std::string base(int i) {
    std::string name = "F";
    return name += std::to_string(i);
}

// Builds sets of a single part, F1 to F<count>, so that each file stands for one decode and one
// entry in the log.
std::vector<fake::File> sets(int count) {
    std::vector<fake::File> files;
    for (int i = 1; i <= count; i++) files.push_back(partFile(base(i) + ".P01", base(i) + ".BIN"));
    return files;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test must come first: the subtraction is unsigned and would wrap round for a text
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(DecodeLimit, EndsAtTheFileAfter255) {
    fake::World w;
    // One set more than the log holds. The 256th ends the run with status 8 before the decoder is
    // called for it, hence 255 calls and F255 as the last set announced. This relies on the files
    // being taken in the order given here; sorted by name, F99 would come last.
    w.files = sets(256);
    fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 8);
    EXPECT_EQ(o.calls.size(), 255u);
    EXPECT_TRUE(endsWith(o.transcript, msg("Decodieren von F255.Pxx") + limitEnd))
        << o.transcript.substr(o.transcript.size() - 200);
}

// A full log ends the run only at a file that would be decoded: one that the age test or
// the user passes over does not.
TEST(DecodeLimit, FilesPassedOverDoNotEndTheRun) {
    fake::World w;
    w.args = {"/t"};
    w.files = sets(255);
    // Stamping the 255 sets with the world's clock makes them pass the age test of "/t". OLD.P01,
    // added afterwards, keeps its default stamp and is passed over, so the full log is never asked
    // to take a 256th entry.
    for (fake::File& f : w.files) f.stamp = w.clock;
    w.files.push_back(partFile("OLD.P01", "OLD.BIN"));
    fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.calls.size(), 255u);
    // F255 closes the list of successes and the list of failures is empty, so OLD appears in
    // neither.
    EXPECT_NE(o.transcript.find("  F255.Pxx\n{L}\nNicht decodierbare Files:\n{H}{L}\n"), std::string::npos);
    EXPECT_TRUE(endsWith(o.transcript, "  F255.Pxx: F255.BIN\n{L}\n{R}"));
}

// Gives each correction the part it applies to, so a count of 255 makes 510 files. The part and
// the correction's second line name the same original, such as F1.BIN.
std::vector<fake::File> corrections(int count) {
    std::vector<fake::File> files;
    for (int i = 1; i <= count; i++) {
        files.push_back(correctionFile(base(i) + ".COR", base(i) + ".BIN"));
        files.push_back(partFile(base(i) + ".P01", base(i) + ".BIN"));
    }
    return files;
}

// 255 corrections all succeed and the run goes on; a 256th would overflow the log and ends
// the run before it is announced.
TEST(CorrectionLimit, AllowsExactly255) {
    fake::World w;
    w.args = {"/c"};
    // With "/c" just the corrections reach the decoder: 510 files, but 255 calls.
    w.files = corrections(255);
    fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.calls.size(), 255u);

    // The same world is used again with its arguments kept; run() takes it as const and starts
    // from a cleared run state, so the first run leaves no log entries behind.
    w.files = corrections(256);
    o = run(w);
    EXPECT_EQ(o.status, 8);
    EXPECT_EQ(o.calls.size(), 255u);
    EXPECT_TRUE(endsWith(o.transcript, msg("Korrektur von F255.Pxx mit F255.COR") + limitEnd));
}

struct SearchCase {
    const char* name;
    std::vector<fake::File> files;  // programs anywhere; "7plus" alone is in the current directory
    const char* path;               // PATH, or null for none
    std::string startedAs = {};     // "" when the decoder counts as missing
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

fake::File program(const std::string& path, bool executable = true) {
    fake::File f;
    f.name = path;
    f.executable = executable;
    return f;
}
fake::File directory(const std::string& path) {
    fake::File f;
    f.name = path;
    f.directory = true;
    return f;
}

// Each row isolates one rule of the search. In PathLeftToRight, /opt/x holds nothing and /opt/b
// wins over /opt/a, although /opt/a is listed first among the files: the order of PATH decides.
// "/opt/b/" must give "/opt/b/7plus" without a doubled separator, and in "::/opt/b:" the empty
// entries must not stop the search. The last two rows leave startedAs empty, so they expect the
// decoder to be missing.
const SearchCase searchCases[] = {
    {.name = "CurrentDirectoryFirst",
     .files = {program("7plus"), program("/opt/b/7plus")},
     .path = "/opt/b",
     .startedAs = "7plus"},
    {.name = "PathLeftToRight",
     .files = {program("/opt/a/7plus"), program("/opt/b/7plus")},
     .path = "/opt/x:/opt/b:/opt/a",
     .startedAs = "/opt/b/7plus"},
    {.name = "TrailingSeparatorOfEntry",
     .files = {program("/opt/b/7plus")},
     .path = "/opt/b/",
     .startedAs = "/opt/b/7plus"},
    {.name = "LastEntry",
     .files = {program("/opt/b/7plus")},
     .path = "/opt/a:/opt/b",
     .startedAs = "/opt/b/7plus"},
    {.name = "EmptyEntries",
     .files = {program("/opt/b/7plus")},
     .path = "::/opt/b:",
     .startedAs = "/opt/b/7plus"},
    {.name = "NotExecutableIsPassedOver",
     .files = {program("7plus", false), program("/opt/a/7plus", false), program("/opt/b/7plus")},
     .path = "/opt/a:/opt/b",
     .startedAs = "/opt/b/7plus"},
    {.name = "DirectoryIsPassedOver",
     .files = {directory("7plus"), directory("/opt/a/7plus"), program("/opt/b/7plus")},
     .path = "/opt/a:/opt/b",
     .startedAs = "/opt/b/7plus"},
    {.name = "OnlyNotExecutable", .files = {program("7plus", false)}, .path = "/opt/a"},
    {.name = "NoPath", .files = {program("/opt/b/7plus")}, .path = nullptr},
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsTheDecoderOrSaysItIsMissing) {
    const SearchCase& c = GetParam();
    fake::World w;
    w.decoderInPath = false;
    // Replaces the whole environment, so PATH exists only if the row gives one. A null path thus
    // tests an absent variable, not an empty one.
    w.env = {{"HOME", "/home/op"}};
    if (c.path) w.env.push_back({"PATH", c.path});
    w.files = c.files;
    // The search needs something to decode: this single set makes the found rows start the decoder
    // exactly once.
    w.files.push_back(partFile("FOO.P01", "FOO.BIN"));
    fake::Outcome o = run(w);
    EXPECT_EQ(o.status, c.startedAs.empty() ? exitNoDecoder : 0);
    if (c.startedAs.empty()) {
        EXPECT_EQ(afterBanner(o), "7Plus-Decoder 7plus nicht vorhanden !\a\n{R}");
        EXPECT_TRUE(o.programs.empty());
    } else {
        // ASSERT leaves the test here if nothing was started, before the next line would index an
        // empty list.
        ASSERT_EQ(o.programs.size(), 1u);
        EXPECT_EQ(o.programs[0], c.startedAs);
    }
}

// The row's name becomes part of the test's name, so GoogleTest needs it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Search, ::testing::ValuesIn(searchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct WorkDirCase {
    const char* name;
    std::string cwd;
    std::string workDir;
};
void PrintTo(const WorkDirCase& c, std::ostream* os) { *os << c.name; }

// The expected value is the path plus one separator, except that the root already ends in one. The
// limit lies between two rows: "/" with 4088 letters and the added separator makes 4090 characters
// and is kept, while one letter more would make 4091 and falls back to "./".
const WorkDirCase workDirCases[] = {
    {.name = "Root", .cwd = "/", .workDir = "/"},
    {.name = "Subdirectory", .cwd = "/home/op/mail", .workDir = "/home/op/mail/"},
    // Deep directories keep their whole path while the longest pattern still fits behind it.
    {.name = "Of250", .cwd = "/" + std::string(249, 'd'), .workDir = "/" + std::string(249, 'd') + "/"},
    {.name = "Of254", .cwd = "/" + std::string(253, 'd'), .workDir = "/" + std::string(253, 'd') + "/"},
    {.name = "DeeperThan255",
     .cwd = "/" + std::string(300, 'd'),
     .workDir = "/" + std::string(300, 'd') + "/"},
    {.name = "LongestThatFits",
     .cwd = "/" + std::string(4088, 'd'),
     .workDir = "/" + std::string(4088, 'd') + "/"},
    {.name = "PatternWouldNotFit", .cwd = "/" + std::string(4089, 'd'), .workDir = "./"},
    {.name = "DeeperThanTheBuffer", .cwd = "/" + std::string(5000, 'd'), .workDir = "./"},
};

class WorkDir : public ::testing::TestWithParam<WorkDirCase> {};

// The phases find the files of the current directory however long its path is.
TEST_P(WorkDir, EndsInSeparatorAndNamesTheCurrentDirectory) {
    const WorkDirCase& c = GetParam();
    fake::World w;
    w.cwd = c.cwd;
    w.files = {correctionFile("FOO.COR", "FOO.BIN"), partFile("FOO.P01", "FOO.BIN")};
    fake::Outcome o = run(w);
    // Reads the global state the run left behind, which works because run() clears it before a run
    // and not after it.
    EXPECT_STREQ(runState.workDir.c_str(), c.workDir.c_str());
    // Both calls are expected in every row, the correction before the decode, so the fallback "./"
    // must find the files as well as a full path does.
    EXPECT_EQ(o.calls, (std::vector<std::string>{"FOO.COR", "FOO.P01"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkDir, ::testing::ValuesIn(workDirCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    std::vector<std::string> args = {};
    std::vector<fake::File> files;
    std::string breakAfter = {};
    std::string failAfter = {};
    std::string output = {};  // after the banner
    std::string errors = {};
    int status;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// Sets an error number for each step on the file, with 0 for a step that succeeds. An error that
// ends the run comes back as its status and, padded to three digits, in the error text: failing(f,
// 0, 5, 0) fails the read and gives "Runtime error 005" and status 5.
fake::File failing(fake::File f, int open, int read, int close) {
    f.openError = open;
    f.readError = read;
    f.closeError = close;
    return f;
}

// Breaks and failed writes take effect at the write after the given text, so the outputs stop
// before the next switch: "{L}" is missing after the decode message, and in the report "{H}" is
// missing after the heading. For opens the number decides: 13 gives a message and the run goes on
// with status 0, while 5 and 24 end it.
const EndCase endCases[] = {
    {.name = "BreakActedOnAtNextWrite",
     .files = {partFile("FOO.P01", "FOO.BIN")},
     .breakAfter = "Decodieren von FOO.Pxx\n",
     .output = "{H}\nDecodieren von FOO.Pxx\n^C\n",
     .status = 255},
    {.name = "FailedWriteIsFatal",
     .files = {partFile("FOO.P01", "FOO.BIN")},
     .failAfter = "Decodieren von FOO.Pxx\n",
     .output = "{H}\nDecodieren von FOO.Pxx\n",
     .errors = "Runtime error 028 at setIntensity.\n",
     .status = 28},
    {.name = "FailedWriteInReport",
     .files = {partFile("FOO.P01", "FOO.BIN")},
     .failAfter = "Erfolgreich decodiert:\n",
     .output =
         "{H}\nDecodieren von FOO.Pxx\n{L}{L}\nZwirbelhut-Statistik:\n═════════════════════\nErfolgreich decodiert:\n",
     .errors = "Runtime error 028 at setIntensity.\n",
     .status = 28},
    {.name = "HeaderReadErrorIsFatal",
     .args = {"/c"},
     .files = {failing(correctionFile("FOO.COR", "FOO.EXE"), 0, 5, 0)},
     .errors = "Runtime error 005 at readHeaderName.\n",
     .status = 5},
    {.name = "HeaderCloseErrorIsFatal",
     .args = {"/c"},
     .files = {failing(correctionFile("FOO.COR", "FOO.EXE"), 0, 0, 5)},
     .errors = "Runtime error 005 at readHeaderName.\n",
     .status = 5},
    {.name = "StampCloseErrorIsFatal",
     .args = {"/t"},
     .files = {failing(partFile("FOO.P01", "FOO.BIN"), 0, 0, 9)},
     .errors = "Runtime error 009 at isFileNewer.\n",
     .status = 9},
    {.name = "StampOpenFailureGoesOn",
     .args = {"/t"},
     .files = {failing(partFile("FOO.P01", "FOO.BIN"), 13, 0, 0)},
     .output = msg("Fehler beim Öffnen von FOO.P01") + "Keine neu extrahierten 7Plus-Files vorhanden !\n{R}",
     .status = 0},
    // An open that fails for want of descriptors or by an I/O error says nothing of the file: the
    // run cannot tell what the file holds, and ends with the error.
    {.name = "HeaderOpenOutOfDescriptorsIsFatal",
     .args = {"/c"},
     .files = {failing(correctionFile("FOO.COR", "FOO.EXE"), 24, 0, 0)},
     .errors = "Runtime error 024 at readHeaderName.\n",
     .status = 24},
    {.name = "StampOpenIoErrorIsFatal",
     .args = {"/t"},
     .files = {failing(partFile("FOO.P01", "FOO.BIN"), 5, 0, 0)},
     .errors = "Runtime error 005 at isFileNewer.\n",
     .status = 5},
    {.name = "HeaderOpenFailureGoesOn",
     .args = {"/c"},
     .files = {failing(correctionFile("FOO.COR", "FOO.EXE"), 13, 0, 0)},
     .output =
         msg("Fehler beim Öffnen von FOO.COR") + "Keine 7Plus-Files gefunden !\a\nHilfe mit zwirb -h\n{R}",
     .status = 0},
};

class Ends : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ends, OutputErrorsAndStatus) {
    const EndCase& c = GetParam();
    fake::World w;
    w.args = c.args;
    w.files = c.files;
    // Rows that leave these two texts empty run without a break or a failed write.
    w.breakAfter = c.breakAfter;
    w.failAfter = c.failAfter;
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.output);
    // Error texts are collected apart from the transcript, so a row that fails on its first file
    // expects an empty output and its message here.
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ends, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
