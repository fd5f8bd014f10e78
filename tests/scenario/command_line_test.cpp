// Command-line parameters: run flags, the source file, the decoder options, help and refusals.

#include <gtest/gtest.h>

#include "base/end.h"
#include "base/run_state.h"
#include "tests/expected_help.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// The flags as letters in the order a c d g k m s t, "-" for each one clear.
std::string flagLetters() {
    // Reads the one global run state, so it shows what the latest run left there and must be
    // called after run(). The expected strings count from all flags clear, so a flag carried over
    // from the case before would show up as a wrong letter.
    const RunFlags& f = runState.flags;
    std::string s;
    // Each flag has its fixed place among eight characters, so the order of the letters on the
    // command line does not matter: "/gakm" and "/g /a /k /m" both give "a--gkm--".
    s += f.decodeAll ? 'a' : '-';
    s += f.correctOnly ? 'c' : '-';
    s += f.decodeOnly ? 'd' : '-';
    s += f.autoExtract ? 'g' : '-';
    s += f.deleteSources ? 'k' : '-';
    s += f.confirmEach ? 'm' : '-';
    s += f.scanExtract ? 's' : '-';
    s += f.recentOnly ? 't' : '-';
    return s;
}

// A command line that is accepted ends with this text, because the runs below have no decoder to
// find. It has to be defined above parseCases, whose entries copy it while the globals of this
// file are set up in order.
const std::string missing = "7Plus-Decoder 7plus nicht vorhanden !\a\n{R}";

// The tables name only the fields that matter to a case. The flags must always be given: left out
// they would be an empty string, which can't equal the eight characters of flagLetters().
struct ParseCase {
    const char* name;
    std::vector<std::string> args = {};
    std::string flags;
    // What is kept for the decoder, joined with single blanks that don't count towards the ten
    // bytes. "-y -k -f -g" has 11 characters but counts as 8. "-y" and "-a€€" make 2 + 8 = 10, as
    // each euro sign takes three bytes in UTF-8, so the "-k" after them no longer fits.
    std::string options = {};
    // Empty also means that the run must not report a source as given, so an empty parameter is
    // expected to count as no file name at all.
    std::string source = {};  // "" when no source file was given
    std::string output = {};  // after the banner
    int status;
};
// GoogleTest finds this by the namespace of its argument, so it has to stay beside the type.
// Without it a failing case would be shown as raw bytes instead of by its name.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// A refusal stops at the offending parameter but keeps what was read before it: "/az" leaves the
// flag a set, and the "-y" after "/q" never becomes an option. The limit for a path is tested from
// both sides: "/d/" with 4092 letters is 4095 bytes and is kept, one letter more makes 4096 and is
// refused.
const ParseCase parseCases[] = {
    {.name = "NoParameters", .flags = "--------", .output = missing, .status = exitNoDecoder},
    {.name = "CombinedLetters",
     .args = {"/gakm", "-y"},
     .flags = "a--gkm--",
     .options = "-y",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "SeparateLetters",
     .args = {"/g", "/a", "/k", "/m", "-y"},
     .flags = "a--gkm--",
     .options = "-y",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "OptionsJoinedWithBlank",
     .args = {"-y", "-k"},
     .flags = "--------",
     .options = "-y -k",
     .output = missing,
     .status = exitNoDecoder},
    // Options are taken whole while their own bytes fit in ten; the first that does not fit
    // and every one after it are left out, so no option is ever passed cut.
    {.name = "TenBytesFit",
     .args = {"-abcdefghi"},
     .flags = "--------",
     .options = "-abcdefghi",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "LongOptionLeftOut",
     .args = {"-abcdefghijk"},
     .flags = "--------",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "SecondOptionLeftOut",
     .args = {"-y", "-abcdefghij"},
     .flags = "--------",
     .options = "-y",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "NothingAfterTheFirstMisfit",
     .args = {"-abc", "-defghijkl", "-y"},
     .flags = "--------",
     .options = "-abc",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "BlanksNotCounted",
     .args = {"-y", "-k", "-f", "-g"},
     .flags = "--------",
     .options = "-y -k -f -g",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "Utf8OptionWholeOrNot",
     .args = {"-y", "-a€€", "-k"},
     .flags = "--------",
     .options = "-y -a€€",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "TenSingleDashes",
     .args = std::vector<std::string>(11, "-"),
     .flags = "--------",
     .options = "- - - - - - - - - -",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "DashAlone",
     .args = {"-"},
     .flags = "--------",
     .options = "-",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "DashXDropped",
     .args = {"-xyz"},
     .flags = "--------",
     .output = msg("Option -x wird ignoriert") + missing,
     .status = exitNoDecoder},
    {.name = "DashBigXDropped",
     .args = {"-X", "-y"},
     .flags = "--------",
     .options = "-y",
     .output = msg("Option -x wird ignoriert") + missing,
     .status = exitNoDecoder},
    {.name = "UpperCaseLetter",
     .args = {"/T"},
     .flags = "-------t",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "SlashAlone", .args = {"/"}, .flags = "--------", .output = missing, .status = exitNoDecoder},
    {.name = "TwoFileNamesLastWins",
     .args = {"A.TXT", "B.TXT"},
     .flags = "--------",
     .source = "B.TXT",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "FileNameKeepsCase",
     .args = {"mail.txt"},
     .flags = "--------",
     .source = "mail.txt",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "AbsolutePathIsAFile",
     .args = {"/var/mail/op"},
     .flags = "--------",
     .source = "/var/mail/op",
     .output = missing,
     .status = exitNoDecoder},
    // A name is never cut: one longer than any path the program holds is refused at once.
    {.name = "FileName90Kept",
     .args = {std::string(90, 'n')},
     .flags = "--------",
     .source = std::string(90, 'n'),
     .output = missing,
     .status = exitNoDecoder},
    {.name = "LongestPathKept",
     .args = {"/d/" + std::string(4092, 'n')},
     .flags = "--------",
     .source = "/d/" + std::string(4092, 'n'),
     .output = missing,
     .status = exitNoDecoder},
    {.name = "FileNameTooLong",
     .args = {std::string(4096, 'n')},
     .flags = "--------",
     .output = msg("Filename zu lang !\a"),
     .status = 6},
    {.name = "PathTooLong",
     .args = {"/d/" + std::string(4093, 'n')},
     .flags = "--------",
     .output = msg("Filename zu lang !\a"),
     .status = 6},
    {.name = "TooLongAfterOptions",
     .args = {"/k", "-y", std::string(5000, 'n'), "/q"},
     .flags = "----k---",
     .options = "-y",
     .output = msg("Filename zu lang !\a"),
     .status = 6},
    {.name = "EmptyParameterIgnored",
     .args = {""},
     .flags = "--------",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "EmptyParameterKeepsSource",
     .args = {"MAIL.TXT", ""},
     .flags = "--------",
     .source = "MAIL.TXT",
     .output = missing,
     .status = exitNoDecoder},
    {.name = "InvalidLetter",
     .args = {"/az"},
     .flags = "a-------",
     .output = msg("Ungültige Option !\a"),
     .status = 6},
    {.name = "InvalidDigit",
     .args = {"/1"},
     .flags = "--------",
     .output = msg("Ungültige Option !\a"),
     .status = 6},
    {.name = "InvalidUmlaut",
     .args = {"/ä"},
     .flags = "--------",
     .output = msg("Ungültige Option !\a"),
     .status = 6},
    {.name = "InvalidStopsParsing",
     .args = {"/q", "-y"},
     .flags = "--------",
     .output = msg("Ungültige Option !\a"),
     .status = 6},
    {.name = "DashXThenInvalid",
     .args = {"-x", "/q"},
     .flags = "--------",
     .output = msg("Option -x wird ignoriert") + msg("Ungültige Option !\a"),
     .status = 6},
    // The licence and the decoder a run would start (none here); what follows is not looked at.
    {.name = "VersionEndsAfterItsLines",
     .args = {"--version", "/q"},
     .flags = "--------",
     .output =
         "Lizenz: MIT\n7PLUS-Decoder: keiner gefunden, 7plus liegt weder im aktuellen Verzeichnis noch auf "
         "PATH.\n{R}",
     .status = 0},
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, SetsRunStateAndEnds) {
    const ParseCase& c = GetParam();
    fake::World w;
    w.args = c.args;
    // With no decoder an accepted command line still ends the run early, so exitNoDecoder tells
    // that parsing got through, while 6 tells of a refusal.
    w.decoderInPath = false;
    // Every check on runState below depends on this call having filled it.
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.output);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(flagLetters(), c.flags);
    EXPECT_STREQ(runState.decoderOptions.c_str(), c.options.c_str());
    EXPECT_EQ(runState.flags.sourceGiven, !c.source.empty());
    // The name is compared only when one is expected; for the other cases the test leaves open
    // what sourceFile holds and relies on sourceGiven alone.
    if (!c.source.empty()) { EXPECT_STREQ(runState.sourceFile.c_str(), c.source.c_str()); }
    // Both stay clear in every case, whether the parameters were accepted, refused or only asked
    // for the version.
    EXPECT_FALSE(runState.flags.workDone);
    EXPECT_FALSE(runState.flags.leavePhase);
}

// The case name becomes part of the test name, as in Cases/Parse.SetsRunStateAndEnds/DashAlone, so
// names must be unique in the table and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Parse, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HelpCase {
    const char* name;
    std::vector<std::string> args;
    // Parameters are handled in order, so the message about a dropped "-x" comes out before the
    // "-h" behind it is reached.
    std::string before = {};  // what comes between the banner and the help text
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

// Help wins over whatever follows it, even within one parameter: in "/hz" the h ends the run
// before the invalid z is seen, and in "/ah" the valid a does not hold it up.
const HelpCase helpCases[] = {
    {.name = "DashLowerH", .args = {"-h"}},
    {.name = "DashUpperH", .args = {"-H"}},
    {.name = "DashHelpWord", .args = {"-help"}},
    {.name = "DoubleDashHelp", .args = {"--help"}},
    {.name = "SlashH", .args = {"/h"}},
    {.name = "LetterBeforeH", .args = {"/ah"}},
    {.name = "HBeforeInvalid", .args = {"/hz"}},
    {.name = "AfterDroppedX", .args = {"-x", "-h"}, .before = msg("Option -x wird ignoriert")},
    {.name = "BeforeInvalid", .args = {"-h", "/z"}},
};

class Help : public ::testing::TestWithParam<HelpCase> {};

// Help ends the run at once: the decoder is not looked for, nothing else is written.
TEST_P(Help, ShowsUsageAndEndsWithZero) {
    const HelpCase& c = GetParam();
    fake::World w;
    w.args = c.args;
    // Had the run looked for a decoder, the message about the missing one would follow the help
    // text and the comparison of the whole output would fail.
    w.decoderInPath = false;
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.before + expectedHelp);
    EXPECT_EQ(o.status, 0);
}

// The prefix may be the same as for Parse, since the suite name keeps the full test names apart.
INSTANTIATE_TEST_SUITE_P(Cases, Help, ::testing::ValuesIn(helpCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
