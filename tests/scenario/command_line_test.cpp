// Command-line parameters: run flags, the source file, the decoder options, help and refusals.

#include <gtest/gtest.h>

#include "base/run_state.h"
#include "tests/expected_help.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// The flags as letters in the order a c d g k m s t, "-" for each one clear.
std::string flagLetters() {
    const RunFlags& f = runState.flags;
    std::string s;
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

const std::string missing = "7Plus-Decoder 7plus nicht vorhanden !\a\n{R}";

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    std::string flags;
    std::string options;
    std::string source;        // "" when no source file was given
    std::string output;        // after the banner
    int status;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

const ParseCase parseCases[] = {
    {"NoParameters", {}, "--------", "", "", missing, 0},
    {"CombinedLetters", {"/gakm", "-y"}, "a--gkm--", "-y", "", missing, 0},
    {"SeparateLetters", {"/g", "/a", "/k", "/m", "-y"}, "a--gkm--", "-y", "", missing, 0},
    {"OptionsJoinedWithBlank", {"-y", "-k"}, "--------", "-y -k", "", missing, 0},
    // Options are taken whole while their own bytes fit in ten; the first that does not fit
    // and every one after it are left out, so no option is ever passed cut.
    {"TenBytesFit", {"-abcdefghi"}, "--------", "-abcdefghi", "", missing, 0},
    {"LongOptionLeftOut", {"-abcdefghijk"}, "--------", "", "", missing, 0},
    {"SecondOptionLeftOut", {"-y", "-abcdefghij"}, "--------", "-y", "", missing, 0},
    {"NothingAfterTheFirstMisfit", {"-abc", "-defghijkl", "-y"}, "--------", "-abc", "", missing, 0},
    {"BlanksNotCounted", {"-y", "-k", "-f", "-g"}, "--------", "-y -k -f -g", "", missing, 0},
    {"Utf8OptionWholeOrNot", {"-y", "-a€€", "-k"}, "--------", "-y -a€€", "", missing, 0},
    {"TenSingleDashes", std::vector<std::string>(11, "-"), "--------", "- - - - - - - - - -", "", missing, 0},
    {"DashAlone", {"-"}, "--------", "-", "", missing, 0},
    {"DashXDropped", {"-xyz"}, "--------", "", "", msg("Option -x wird ignoriert") + missing, 0},
    {"DashBigXDropped", {"-X", "-y"}, "--------", "-y", "", msg("Option -x wird ignoriert") + missing, 0},
    {"UpperCaseLetter", {"/T"}, "-------t", "", "", missing, 0},
    {"SlashAlone", {"/"}, "--------", "", "", missing, 0},
    {"TwoFileNamesLastWins", {"A.TXT", "B.TXT"}, "--------", "", "B.TXT", missing, 0},
    {"FileNameKeepsCase", {"mail.txt"}, "--------", "", "mail.txt", missing, 0},
    {"AbsolutePathIsAFile", {"/var/mail/op"}, "--------", "", "/var/mail/op", missing, 0},
    // A name is never cut: one longer than any path the program holds is refused at once.
    {"FileName90Kept", {std::string(90, 'n')}, "--------", "", std::string(90, 'n'), missing, 0},
    {"LongestPathKept", {"/d/" + std::string(4092, 'n')}, "--------", "", "/d/" + std::string(4092, 'n'), missing, 0},
    {"FileNameTooLong", {std::string(4096, 'n')}, "--------", "", "", msg("Filename zu lang !\a"), 6},
    {"PathTooLong", {"/d/" + std::string(4093, 'n')}, "--------", "", "", msg("Filename zu lang !\a"), 6},
    {"TooLongAfterOptions", {"/k", "-y", std::string(5000, 'n'), "/q"}, "----k---", "-y", "", msg("Filename zu lang !\a"), 6},
    {"EmptyParameterIgnored", {""}, "--------", "", "", missing, 0},
    {"EmptyParameterKeepsSource", {"MAIL.TXT", ""}, "--------", "", "MAIL.TXT", missing, 0},
    {"InvalidLetter", {"/az"}, "a-------", "", "", msg("Ungültige Option !\a"), 6},
    {"InvalidDigit", {"/1"}, "--------", "", "", msg("Ungültige Option !\a"), 6},
    {"InvalidUmlaut", {"/ä"}, "--------", "", "", msg("Ungültige Option !\a"), 6},
    {"InvalidStopsParsing", {"/q", "-y"}, "--------", "", "", msg("Ungültige Option !\a"), 6},
    {"DashXThenInvalid", {"-x", "/q"}, "--------", "", "", msg("Option -x wird ignoriert") + msg("Ungültige Option !\a"), 6},
    {"VersionEndsAfterBanner", {"--version", "/q"}, "--------", "", "", "", 0},
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, SetsRunStateAndEnds) {
    const ParseCase& c = GetParam();
    fake::World w;
    w.args = c.args;
    w.decoderInPath = false;
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.output);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(flagLetters(), c.flags);
    EXPECT_STREQ(runState.decoderOptions.c_str(), c.options.c_str());
    EXPECT_EQ(runState.flags.sourceGiven, !c.source.empty());
    if (!c.source.empty()) {
        EXPECT_STREQ(runState.sourceFile.c_str(), c.source.c_str());
    }
    EXPECT_FALSE(runState.flags.workDone);
    EXPECT_FALSE(runState.flags.leavePhase);
}

INSTANTIATE_TEST_SUITE_P(Cases, Parse, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });


struct HelpCase {
    const char* name;
    std::vector<std::string> args;
    std::string before;  // what comes between the banner and the help text
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

const HelpCase helpCases[] = {
    {"DashLowerH", {"-h"}, ""},
    {"DashUpperH", {"-H"}, ""},
    {"DashHelpWord", {"-help"}, ""},
    {"DoubleDashHelp", {"--help"}, ""},
    {"SlashH", {"/h"}, ""},
    {"LetterBeforeH", {"/ah"}, ""},
    {"HBeforeInvalid", {"/hz"}, ""},
    {"AfterDroppedX", {"-x", "-h"}, msg("Option -x wird ignoriert")},
    {"BeforeInvalid", {"-h", "/z"}, ""},
};

class Help : public ::testing::TestWithParam<HelpCase> {};

// Help ends the run at once: the decoder is not looked for, nothing else is written.
TEST_P(Help, ShowsUsageAndEndsWithZero) {
    const HelpCase& c = GetParam();
    fake::World w;
    w.args = c.args;
    w.decoderInPath = false;
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.before + expectedHelp);
    EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Help, ::testing::ValuesIn(helpCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
