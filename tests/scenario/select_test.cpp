// The age test against the start and the "/t" cutoff, and the header-line readers.

#include <gtest/gtest.h>

#include <algorithm>

#include "base/run_state.h"
#include "select/header.h"
#include "select/stamp.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

using DT = fake::DateTime;

// Two tables drive the tests here. An age case becomes a whole run of the program in a fake world
// holding one part file with a chosen stamp, and the verdict is read from the list of decoder
// calls. A header case skips the run: the two header readers are called directly on one file's
// content, and the name each gives is compared with the table. Since nothing starts the fake
// there, those tests install it and reset the run state before the first reader call, and collect
// the transcript last. A plain test at the end covers a file that can't be opened and a read that
// fails.
struct AgeCase {
    const char* name;
    // Chooses the rule under test: a file name compares with the start, "/t" with the cutoff, "/a"
    // beside it lifts the test, and an empty list means no test at all.
    std::vector<std::string> args = {};
    DT start;
    DT stamp;
    bool decoded;
    // Counted in nanoseconds: the FAT cases give 2000000000 for their two seconds. The default of
    // 1 lets stamps differ within the same second.
    platform::Moment step = 1;  // the file system's stamp step
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }

// The two bounds treat equality differently. A stamp equal to the start is old, but one equal to
// the "/t" cutoff is new: from 10:20:31.00 the cutoff is 10:05:31.00, which is decoded, while
// 10:05:30.99 is not. With a 2-second step, a start at 10:20:31.50 lies in the step that begins at
// 10:20:30, so that stamp is old and 10:20:32 is the first new one. Initialisers must keep the
// order of the fields in the struct.
const AgeCase ageCases[] = {
    // Every file stamped up to the start was written before it; what the run writes comes after.
    {.name = "AtStartIsOld",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 31, 50},
     .decoded = false},
    {.name = "JustAfterStartIsNew",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 31, 51},
     .decoded = true},
    {.name = "JustBeforeStartIsOld",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 31, 49},
     .decoded = false},
    {.name = "SameTwoSecondsBeforeStartIsOld",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 30, 0},
     .decoded = false},
    // On FAT a file written before the start in its 2-second step carries the step's beginning;
    // the run waits for the next step before it starts the decoder.
    {.name = "FatSameStepIsOld",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 30, 0},
     .decoded = false,
     .step = 2000000000},
    {.name = "FatNextStepIsNew",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 32, 0},
     .decoded = true,
     .step = 2000000000},
    {.name = "FatStepBeforeIsOld",
     .args = {"MAIL.TXT"},
     .start = {2026, 12, 22, 10, 20, 31, 50},
     .stamp = {2026, 12, 22, 10, 20, 28, 0},
     .decoded = false,
     .step = 2000000000},
    {.name = "CutoffAtFifteenMinutes",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 20, 31, 0},
     .stamp = {2026, 12, 22, 10, 5, 31, 0},
     .decoded = true},
    {.name = "JustBeforeCutoff",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 20, 31, 0},
     .stamp = {2026, 12, 22, 10, 5, 30, 99},
     .decoded = false},
    // Across the hour the cutoff is still fifteen real minutes back.
    {.name = "AcrossHourNew",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 5, 0, 0},
     .stamp = {2026, 12, 22, 9, 50, 0, 0},
     .decoded = true},
    {.name = "AcrossHourOld",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 5, 0, 0},
     .stamp = {2026, 12, 22, 9, 49, 58, 0},
     .decoded = false},
    {.name = "ElevenPastNew",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 12, 0, 0},
     .stamp = {2026, 12, 22, 9, 57, 0, 0},
     .decoded = true},
    {.name = "ElevenPastOld",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 12, 0, 0},
     .stamp = {2026, 12, 22, 9, 56, 58, 0},
     .decoded = false},
    {.name = "AcrossMidnight",
     .args = {"/t"},
     .start = {2026, 12, 22, 0, 5, 0, 0},
     .stamp = {2026, 12, 21, 23, 51, 0, 0},
     .decoded = true},
    {.name = "AcrossMidnightOld",
     .args = {"/t"},
     .start = {2026, 12, 22, 0, 5, 0, 0},
     .stamp = {2026, 12, 21, 23, 49, 0, 0},
     .decoded = false},
    {.name = "AcrossMonth",
     .args = {"/t"},
     .start = {2026, 3, 1, 0, 5, 0, 0},
     .stamp = {2026, 2, 28, 23, 52, 0, 0},
     .decoded = true},
    {.name = "AcrossLeapMonth",
     .args = {"/t"},
     .start = {2028, 3, 1, 0, 5, 0, 0},
     .stamp = {2028, 2, 29, 23, 52, 0, 0},
     .decoded = true},
    {.name = "AcrossYear",
     .args = {"/t"},
     .start = {2027, 1, 1, 0, 10, 0, 0},
     .stamp = {2026, 12, 31, 23, 56, 0, 0},
     .decoded = true},
    {.name = "AcrossYearOld",
     .args = {"/t"},
     .start = {2027, 1, 1, 0, 10, 0, 0},
     .stamp = {2026, 12, 31, 23, 54, 0, 0},
     .decoded = false},
    {.name = "FarFutureIsNew",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 0, 0, 0},
     .stamp = {2050, 1, 1, 0, 0, 0, 0},
     .decoded = true},
    {.name = "PastThePackableRangeIsNew",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 0, 0, 0},
     .stamp = {2110, 1, 1, 0, 0, 0, 0},
     .decoded = true},
    {.name = "Before1980IsOld",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 0, 0, 0},
     .stamp = {1970, 1, 1, 0, 0, 0, 0},
     .decoded = false},
    {.name = "Before1970IsOld",
     .args = {"/t"},
     .start = {2026, 12, 22, 10, 0, 0, 0},
     .stamp = {1960, 1, 1, 0, 0, 0, 0},
     .decoded = false},
    {.name = "DecodeAllSkipsTheTest",
     .args = {"/t", "/a"},
     .start = {2026, 12, 22, 10, 0, 0, 0},
     .stamp = {2000, 1, 1, 0, 0, 0, 0},
     .decoded = true},
    {.name = "NoModeNoTest",
     .start = {2026, 12, 22, 10, 0, 0, 0},
     .stamp = {2000, 1, 1, 0, 0, 0, 0},
     .decoded = true},
};

// Empty, as the world is built afresh inside the test; it just ties the parameter type to the
// suite name.
class Age : public ::testing::TestWithParam<AgeCase> {};

TEST_P(Age, DecodesOnlyNewFiles) {
    const AgeCase& c = GetParam();
    fake::World w;
    w.args = c.args;
    w.clock = c.start;
    // Set before the run, which has to know the step to tell an old stamp from a new one in the
    // FAT cases.
    w.stampStep = c.step;
    fake::File f = partFile("FOO.P01", "FOO.BIN");
    f.stamp = c.stamp;
    w.files = {plainFile("MAIL.TXT"), f};
    fake::Outcome o = run(w);
    // Leaving an old file undecoded is no error, so the status is 0 for both outcomes.
    EXPECT_EQ(o.status, 0);
    // Looks for the part's exact name anywhere in the calls, so other entries and their order
    // don't affect the verdict.
    bool decoded = std::find(o.calls.begin(), o.calls.end(), "FOO.P01") != o.calls.end();
    EXPECT_EQ(decoded, c.decoded) << afterBanner(o);
}

// The case name becomes the end of the test's name, so names must be unique within the table and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Age, ::testing::ValuesIn(ageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* name;
    // A field left out stays empty. For the two expected names that means the reader finds no
    // name, which still counts as success.
    std::string content = {};
    std::string original = {};  // the original's name that readPartHeader gives
    std::string target = {};    // what readCorrectionTarget gives
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// The name field therefore starts at column 20 and, being twelve wide, ends at column 31. Both
// strings must stay above the table, which copies them while it is initialised.
const std::string go = " go_7+. 001 of 003 ";  // columns 1 to 19 of a part header line
const std::string cor = "7PLUS correction: ";  // columns 1 to 18 of a correction header line

// Both readers stop at the first line with their marker, even when it is too short to hold a name,
// so a good header further down is not used. An extension is cut to three characters after the
// first dot: "A.BCDEF.GH" gives "A.BCD". For the 64 KiB bound, 65534 bytes plus CR LF put the
// header at offset 65536, just outside; 65496 plus CR LF put it at 65498, and its 28 bytes end at
// 65526, inside.
const HeaderCase headerCases[] = {
    {.name = "PartHeader",
     .content = go + "FOO.EXE      0030000 (7PLUS v2.25)\r\nline\r\n",
     .original = "FOO.EXE"},
    {.name = "CorrectionHeader",
     .content = " go_text. FOO.COR\n" + cor + "FOO.EXE 30000 021 [x]\n",
     .target = "FOO.EXE"},
    {.name = "NameAtLineEnd", .content = go + "FOO.TX\r\n", .original = "FOO.TX"},
    // A name ends at its first blank: the coder pads its fields with blanks.
    {.name = "DotOnlyLaterInLine", .content = go + "README 2.1 more\r\n", .original = "README"},
    {.name = "NoDotWholeName",
     .content = go + "ABCDEF\r\n" + cor + "ABCDEF\r\n",
     .original = "ABCDEF",
     .target = "ABCDEF"},
    {.name = "PaddedNameWithoutExtension",
     .content = go + "README       0020000 0FFF 126 (7PLUS v2.2)\r\n" + cor + "README 20000 126 [x]\r\n",
     .original = "README",
     .target = "README"},
    {.name = "DotCutWithinTheName",
     .content = go + "A.BCDEF.GH   0020000 (7PLUS v2.2)\r\n" + cor + "A.BCDEF.GH 20000\r\n",
     .original = "A.BCD",
     .target = "A.BCD"},
    {.name = "ShortMarkerLineStopsSearch", .content = " go_7+. 001 of\r\n" + go + "FOO.EXE\r\n"},
    {.name = "ShortCorrectionLineStopsSearch", .content = "7PLUS correction:\r\n" + cor + "FOO.EXE\r\n"},
    {.name = "MarkerInColumnOne", .content = "go_7+. 001 of 003 FOO.EXE\r\n"},
    {.name = "CorrectionMarkerInColumnTwo", .content = " " + cor + "FOO.EXE\r\n"},
    {.name = "FirstOfTwoCounts", .content = go + "ONE.EXE\r\n" + go + "TWO.EXE\r\n", .original = "ONE.EXE"},
    {.name = "LfLinesOfTheUnixCoder",
     .content = "text\n" + go + "LOGBOOK.DAT  0006000\n",
     .original = "LOGBOOK.DAT"},
    {.name = "CrLinesAlone", .content = "text\r" + go + "FOO.EXE\r", .original = "FOO.EXE"},
    {.name = "EndOfTextBeforeMarker", .content = "text\r\n\x1a" + go + "FOO.EXE\r\n"},
    {.name = "EmptyFile"},
    {.name = "LastLineWithoutEnd", .content = "x\r\n" + go + "FOO.EXE", .original = "FOO.EXE"},
    // The part header's name field has twelve columns; a correction target runs to its blank.
    {.name = "LongLineCutAt255",
     .content = go + std::string(300, 'A') + ".EXE\r\n",
     .original = std::string(12, 'A')},
    {.name = "LongestName",
     .content = go + std::string(230, 'A') + ".EXE\r\n" + cor + std::string(230, 'A') + ".EXE 1\r\n",
     .original = std::string(12, 'A'),
     .target = std::string(230, 'A') + ".EXE"},
    {.name = "LeadingBlankNamesNothing", .content = go + "  A.B C\r\n"},
    // A header line is looked for within the first 64 KiB of a file only.
    {.name = "HeaderPastTheBound", .content = std::string(65536 - 2, 'x') + "\r\n" + go + "FOO.EXE\r\n"},
    {.name = "HeaderWithinTheBound",
     .content = std::string(65536 - 40, 'x') + "\r\n" + go + "FOO.EXE\r\n",
     .original = "FOO.EXE"},
};

// Instantiated as "Cases/Header", so the plain TEST(Header, ...) below, which has no fixture, does
// not clash with it.
class Header : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Header, CutsTheNameByColumns) {
    const HeaderCase& c = GetParam();
    fake::World w;
    w.files = {plainFile("F", c.content)};
    fake::install(w);
    resetRunState();
    PartHeader header{};
    // Both readers go over the same file, so a case with one kind of header also checks that the
    // other reader takes nothing from it.
    EXPECT_EQ(readPartHeader("F", &header), 0);
    EXPECT_STREQ(header.original.c_str(), c.original.c_str());
    Text target;
    EXPECT_EQ(readCorrectionTarget("F", &target), 0);
    EXPECT_STREQ(target.c_str(), c.target.c_str());
    // Collected after both calls: an empty transcript shows that neither reader wrote a message.
    EXPECT_EQ(fake::collect().transcript, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Header, ::testing::ValuesIn(headerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The readers report; what a missing file or a failed read means is the phases' to say (their
// messages and fatal ends are in the tables of whole runs).
TEST(Header, MissingFileAndFailedReadAreReportedNotShown) {
    fake::World w;
    fake::File part = partFile("BAD.P01", "BAD.BIN");
    // Makes reading fail although the file exists and opens; the number must come back unchanged
    // as the reader's result.
    part.readError = 5;
    w.files = {part};
    fake::install(w);
    resetRunState();
    PartHeader header{};
    EXPECT_EQ(readPartHeader("NONE.P01", &header), headerNotOpened);
    EXPECT_FALSE(header.found);
    // Filled beforehand so that the empty string expected below proves the reader clears its
    // result even when the file can't be opened.
    Text target = "stale";
    EXPECT_EQ(readCorrectionTarget("NONE.COR", &target), headerNotOpened);
    EXPECT_STREQ(target.c_str(), "");
    // A failed read gives its own error number, distinct from headerNotOpened, so a caller can
    // tell the two apart.
    EXPECT_EQ(readPartHeader("BAD.P01", &header), 5);
    EXPECT_FALSE(header.found);
    EXPECT_EQ(fake::collect().transcript, "");
}

}  // namespace
