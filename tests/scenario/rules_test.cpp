// The rows where the backends' rules differ, each run under the POSIX and under the Windows
// rules of the fake: separators and PATH entries in the decoder search, the decoder's name and
// what counts as a program, the working directory, a path or option letters on the command
// line, a name read as an option, and the console's line end (every expected "\n" is CR LF
// under the Windows rules).

#include <gtest/gtest.h>

#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// One backend's world for a row, and what the run must show there.
struct Side {
    std::string cwd;
    const char* path;                    // PATH, or null for none
    std::vector<fake::File> extra;       // programs and other files of this side
    std::vector<std::string> args;
    std::string output;                  // after the banner, "\n" standing for the line end
    int status;
    std::vector<std::string> calls;      // the decoder's arguments, run by run
    std::vector<std::string> programs;   // the path each run was started as
    std::string workDir = "";            // when not empty, the working directory it must take
};

struct RulesCase {
    const char* name;
    std::vector<fake::File> files;       // the same on both sides
    Side posix;
    Side windows;
};
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

fake::File program(const std::string& path, bool executable = true) {
    fake::File f;
    f.name = path;
    f.executable = executable;
    return f;
}

const std::string decoded = decoding("FOO") + report("FOO", "") + "{R}";
const std::string posixMissing = "7Plus-Decoder 7plus nicht vorhanden !\a\n{R}";
const std::string windowsMissing = "7Plus-Decoder 7PLUS.EXE nicht vorhanden !\a\n{R}";
const std::string longDir(5000, 'd');
// The hint names the command as users type it there.
const std::string windowsNothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit ZWIRB -h\n";

const RulesCase rulesCases[] = {
    {"DecoderInTheCurrentDirectory", {p01("FOO")},
     {"/home/op/mail", "/opt/b", {program("7plus"), program("/opt/b/7plus")}, {}, decoded, 0, {"FOO.P01"}, {"7plus"}},
     {"C:\\HAM\\MAIL", "C:\\B", {program("7PLUS.EXE"), program("C:\\B\\7PLUS.EXE")}, {}, decoded, 0, {"FOO.P01"},
      {"7PLUS.EXE"}}},
    {"PathLeftToRight", {p01("FOO")},
     {"/home/op/mail", "/opt/x:/opt/b:/opt/a", {program("/opt/a/7plus"), program("/opt/b/7plus")}, {}, decoded, 0,
      {"FOO.P01"}, {"/opt/b/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\X;D:\\TOOLS;C:\\A", {program("C:\\A\\7PLUS.EXE"), program("D:\\TOOLS\\7PLUS.EXE")}, {},
      decoded, 0, {"FOO.P01"}, {"D:\\TOOLS\\7PLUS.EXE"}}},
    {"EntryEndingInTheSeparator", {p01("FOO")},
     {"/home/op/mail", "/opt/b/", {program("/opt/b/7plus")}, {}, decoded, 0, {"FOO.P01"}, {"/opt/b/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\DOS\\;D:\\TOOLS\\", {program("D:\\TOOLS\\7PLUS.EXE")}, {}, decoded, 0, {"FOO.P01"},
      {"D:\\TOOLS\\7PLUS.EXE"}}},
    // A drive alone is that drive's current directory on Windows; on POSIX "A:" is two entries.
    {"DriveEntry", {p01("FOO")},
     {"/home/op/mail", "A:", {program("A/7plus")}, {}, decoded, 0, {"FOO.P01"}, {"A/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\X;A:", {program("A:7PLUS.EXE")}, {}, decoded, 0, {"FOO.P01"}, {"A:7PLUS.EXE"}}},
    {"ListOfTheOtherSystem", {p01("FOO")},
     {"/home/op/mail", "C:\\A;C:\\B", {program("C:\\A\\7PLUS.EXE")}, {}, posixMissing, 0, {}, {}},
     {"C:\\HAM\\MAIL", "/opt/a:/opt/b", {program("/opt/a/7plus")}, {}, windowsMissing, 0, {}, {}}},
    // Windows keeps no execute right: any file of the decoder's name is tried.
    {"ProgramWithoutExecuteRight", {p01("FOO")},
     {"/home/op/mail", "/opt/a:/opt/b", {program("/opt/a/7plus", false), program("/opt/b/7plus")}, {}, decoded, 0,
      {"FOO.P01"}, {"/opt/b/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\A;C:\\B", {program("C:\\A\\7PLUS.EXE", false), program("C:\\B\\7PLUS.EXE")}, {}, decoded, 0,
      {"FOO.P01"}, {"C:\\A\\7PLUS.EXE"}}},
    {"CaseOfTheDecoderName", {p01("FOO")},
     {"/home/op/mail", "/opt/a", {program("/opt/a/7PLUS")}, {}, posixMissing, 0, {}, {}},
     {"C:\\HAM\\MAIL", "C:\\A", {program("c:\\a\\7plus.exe")}, {}, decoded, 0, {"FOO.P01"}, {"C:\\A\\7PLUS.EXE"}}},
    // "/" before letters is a path where it separates directories, and options where it does not.
    {"SlashPathOrOptionLetters", {},
     {"/home/op/mail", "/usr/bin", {program("/usr/bin/7plus")}, {"/var/mail/op"},
      msg("Extrahieren von 7Plus-Files aus /var/mail/op") + msg("Keine Files zum Decodieren extrahiert !") + "{R}",
      0, {"/var/mail/op -x"}, {"/usr/bin/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\DOS", {program("C:\\DOS\\7PLUS.EXE")}, {"/var/mail/op"}, msg("Ungültige Option !\a"), 6, {},
      {}}},
    {"BackslashPathIsAFile", {},
     {"/home/op/mail", "/usr/bin", {program("/usr/bin/7plus")}, {"/t", "mail\\op.txt"},
      msg("Extrahieren von 7Plus-Files aus mail\\op.txt") + msg("Keine entprechenden Files vorhanden !") + "{R}", 0,
      {"mail\\op.txt -x"}, {"/usr/bin/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\DOS", {program("C:\\DOS\\7PLUS.EXE")}, {"/t", "C:\\MAIL\\OP.TXT"},
      msg("Extrahieren von 7Plus-Files aus C:\\MAIL\\OP.TXT") + msg("Keine entprechenden Files vorhanden !") + "{R}",
      0, {"C:\\MAIL\\OP.TXT -x"}, {"C:\\DOS\\7PLUS.EXE"}}},
    {"NameReadAsAnOption", {p01("-FOO")},
     {"/home/op/mail", "/usr/bin", {program("/usr/bin/7plus")}, {}, decoding("-FOO") + report("-FOO", "") + "{R}", 0,
      {"./-FOO.P01"}, {"/usr/bin/7plus"}},
     {"C:\\HAM\\MAIL", "C:\\DOS", {program("C:\\DOS\\7PLUS.EXE")}, {}, decoding("-FOO") + report("-FOO", "") + "{R}", 0,
      {".\\-FOO.P01"}, {"C:\\DOS\\7PLUS.EXE"}}},
    {"RootDirectory", {p01("FOO")},
     {"/", "/usr/bin", {program("/usr/bin/7plus")}, {}, decoded, 0, {"FOO.P01"}, {"/usr/bin/7plus"}, "/"},
     {"C:\\", "C:\\DOS", {program("C:\\DOS\\7PLUS.EXE")}, {}, decoded, 0, {"FOO.P01"}, {"C:\\DOS\\7PLUS.EXE"},
      "C:\\"}},
    {"WorkingDirectoryTooLong", {p01("FOO")},
     {"/" + longDir, "/usr/bin", {program("/usr/bin/7plus")}, {}, decoded, 0, {"FOO.P01"}, {"/usr/bin/7plus"}, "./"},
     {"C:\\" + longDir, "C:\\DOS", {program("C:\\DOS\\7PLUS.EXE")}, {}, decoded, 0, {"FOO.P01"},
      {"C:\\DOS\\7PLUS.EXE"}, ".\\"}},
    {"NothingToDo", {plainFile("README.TXT")},
     {"/home/op/mail", "/usr/bin", {program("/usr/bin/7plus")}, {}, nothingFound + "{R}", 0, {}, {}},
     {"C:\\HAM\\MAIL", "C:\\DOS", {program("C:\\DOS\\7PLUS.EXE")}, {}, windowsNothingFound + "{R}", 0, {}, {}}},
};

// The text with each "\n" as the rules' line end.
std::string lineEnds(const std::string& text, fake::Rules rules) {
    if (rules == fake::Rules::posix) return text;
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

void checkSide(const RulesCase& c, const Side& side, fake::Rules rules) {
    fake::World w;
    w.rules = rules;
    w.cwd = side.cwd;
    w.env.clear();
    if (side.path != nullptr) w.env.push_back({"PATH", side.path});
    w.decoderInPath = false;
    w.files = c.files;
    w.files.insert(w.files.end(), side.extra.begin(), side.extra.end());
    w.args = side.args;
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), lineEnds(side.output, rules));
    EXPECT_EQ(o.status, side.status);
    EXPECT_EQ(o.calls, side.calls);
    EXPECT_EQ(o.programs, side.programs);
    if (!side.workDir.empty()) {
        EXPECT_STREQ(runState.workDir.c_str(), side.workDir.c_str());
    }
}

class Rules : public ::testing::TestWithParam<RulesCase> {};

TEST_P(Rules, OnPosix) { checkSide(GetParam(), GetParam().posix, fake::Rules::posix); }
TEST_P(Rules, OnWindows) { checkSide(GetParam(), GetParam().windows, fake::Rules::windows); }

INSTANTIATE_TEST_SUITE_P(Cases, Rules, ::testing::ValuesIn(rulesCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
