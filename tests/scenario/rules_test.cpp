// The rows where the backends' rules differ, each run under the POSIX and under the Windows
// rules of the fake: separators and PATH entries in the decoder search, the decoder's name and
// what counts as a program, the working directory, a path or option letters on the command
// line, a name read as an option, and the console's line end (every expected "\n" is CR LF
// under the Windows rules).

#include <gtest/gtest.h>

#include "base/end.h"
#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// One backend's world for a row, and what the run must show there.
struct Side {
    // Written in the style of the side's own system, since the run may hand it on. "/" and "C:\"
    // must come back in workDir without a second separator, and a directory too long to keep must
    // come back as "./" or ".\".
    std::string cwd;
    // Null leaves the variable out of the environment altogether, which is not the same as an
    // empty string, a PATH that exists and has no content. The separator belongs to the side: ":"
    // for POSIX, ";" for Windows.
    const char* path;               // PATH, or null for none
    // The names are taken as they stand. "7plus" lies in the current directory, "/opt/b/7plus" in
    // a PATH entry, and "A:7PLUS.EXE" in the current directory of drive A. Mail files that one
    // side alone can name belong here too.
    std::vector<fake::File> extra;  // programs and other files of this side
    std::vector<std::string> args = {};
    // Written once with "\n" for both systems; checkSide converts it before comparing, so no row
    // should contain "\r\n" itself.
    std::string output;  // after the banner, "\n" standing for the line end
    int status;
    // Left empty where the decoder must not be started at all, as when it is not found. A name
    // that begins with "-" is expected with the current directory in front, "./-FOO.P01" or
    // ".\-FOO.P01", so that the decoder does not take it for an option.
    std::vector<std::string> calls = {};     // the decoder's arguments, run by run
    // Runs parallel to calls, one entry for a start, so a row that gains a call needs a program as
    // well. This is where the search shows its result: with the decoder both in the current
    // directory and on PATH, the expected entry is the bare name.
    std::vector<std::string> programs = {};  // the path each run was started as
    // Because empty means "do not check", a row cannot demand an empty working directory.
    std::string workDir = "";                // when not empty, the working directory it must take
};

// Pairs two worlds that share their files, so that one row shows the same situation decided by two
// sets of rules. Where the outcomes agree, the pair proves that a difference in separators or
// names stays invisible to the user.
struct RulesCase {
    const char* name;
    // Placed before the side's own files in the fake directory. Names here carry no directory,
    // because they have to be valid under both sets of rules.
    std::vector<fake::File> files = {};  // the same on both sides
    Side posix;
    Side windows;
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as RulesCase. Without it a failure would print the row as raw bytes instead of
// its name.
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

// Builds a file that the decoder search can find. The path is kept letter for letter, so
// "c:\a\7plus.exe" can stand for a program whose case differs from the name searched for. Passing
// false gives a file of the right name without the execute right: the POSIX search must go on to
// the next PATH entry, the Windows search must take it.
fake::File program(const std::string& path, bool executable = true) {
    fake::File f;
    f.name = path;
    f.executable = executable;
    return f;
}

// Shared by both sides of many rows, because a successful decode of FOO.P01 prints the same text
// wherever the decoder was found; the difference then lies in programs. Like the strings below, it
// must be defined before the table that copies it.
const std::string decoded = decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}";
// The message names the file that was looked for, so the two systems need separate texts: 7plus
// here, 7PLUS.EXE in the next one.
const std::string posixMissing = "7Plus-Decoder 7plus nicht vorhanden !\a\n{R}";
const std::string windowsMissing = "7Plus-Decoder 7PLUS.EXE nicht vorhanden !\a\n{R}";
// Gives working directories of 5001 characters ("/" and 5000 letters) and 5003 characters ("C:\"
// and 5000 letters). The decode must still succeed there.
const std::string longDir(5000, 'd');
// The hint names the command as users type it there.
const std::string windowsNothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit ZWIRB -h\n";

// Some rows turn on how PATH is cut. "C:\A;C:\B" under POSIX falls apart at the colons into "C",
// "\A;C" and "\B", none of which holds the decoder, while "/opt/a:/opt/b" under Windows is one
// single entry. An entry that already ends in the separator gets no second one: "/opt/b/" must
// give "/opt/b/7plus". On the command line "/t" is an option on both sides, but "/var/mail/op" is
// a source file under POSIX and an invalid option with status 6 under Windows.
const RulesCase rulesCases[] = {
    {.name = "DecoderInTheCurrentDirectory",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/opt/b",
               .extra = {program("7plus"), program("/opt/b/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\B",
                 .extra = {program("7PLUS.EXE"), program("C:\\B\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"7PLUS.EXE"}}},
    {.name = "PathLeftToRight",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/opt/x:/opt/b:/opt/a",
               .extra = {program("/opt/a/7plus"), program("/opt/b/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"/opt/b/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\X;D:\\TOOLS;C:\\A",
                 .extra = {program("C:\\A\\7PLUS.EXE"), program("D:\\TOOLS\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"D:\\TOOLS\\7PLUS.EXE"}}},
    {.name = "EntryEndingInTheSeparator",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/opt/b/",
               .extra = {program("/opt/b/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"/opt/b/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\DOS\\;D:\\TOOLS\\",
                 .extra = {program("D:\\TOOLS\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"D:\\TOOLS\\7PLUS.EXE"}}},
    // A drive alone is that drive's current directory on Windows; on POSIX "A:" is two entries.
    {.name = "DriveEntry",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "A:",
               .extra = {program("A/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"A/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\X;A:",
                 .extra = {program("A:7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"A:7PLUS.EXE"}}},
    {.name = "ListOfTheOtherSystem",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "C:\\A;C:\\B",
               .extra = {program("C:\\A\\7PLUS.EXE")},
               .output = posixMissing,
               .status = exitNoDecoder},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "/opt/a:/opt/b",
                 .extra = {program("/opt/a/7plus")},
                 .output = windowsMissing,
                 .status = exitNoDecoder}},
    // Windows keeps no execute right: any file of the decoder's name is tried.
    {.name = "ProgramWithoutExecuteRight",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/opt/a:/opt/b",
               .extra = {program("/opt/a/7plus", false), program("/opt/b/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"/opt/b/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\A;C:\\B",
                 .extra = {program("C:\\A\\7PLUS.EXE", false), program("C:\\B\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"C:\\A\\7PLUS.EXE"}}},
    {.name = "CaseOfTheDecoderName",
     .files = {p01("FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/opt/a",
               .extra = {program("/opt/a/7PLUS")},
               .output = posixMissing,
               .status = exitNoDecoder},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\A",
                 .extra = {program("c:\\a\\7plus.exe")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"C:\\A\\7PLUS.EXE"}}},
    // "/" before letters is a path where it separates directories, and options where it does not.
    {.name = "SlashPathOrOptionLetters",
     .posix = {.cwd = "/home/op/mail",
               .path = "/usr/bin",
               .extra = {program("/usr/bin/7plus"), plainFile("/var/mail/op")},
               .args = {"/var/mail/op"},
               .output = msg("Extrahieren von 7Plus-Files aus /var/mail/op") +
                         msg("Keine Files zum Decodieren extrahiert !") + "{R}",
               .status = 0,
               .calls = {"/var/mail/op -x"},
               .programs = {"/usr/bin/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\DOS",
                 .extra = {program("C:\\DOS\\7PLUS.EXE")},
                 .args = {"/var/mail/op"},
                 .output = msg("Ungültige Option !\a"),
                 .status = 6}},
    {.name = "BackslashPathIsAFile",
     .posix = {.cwd = "/home/op/mail",
               .path = "/usr/bin",
               .extra = {program("/usr/bin/7plus"), plainFile("mail\\op.txt")},
               .args = {"/t", "mail\\op.txt"},
               .output = msg("Extrahieren von 7Plus-Files aus mail\\op.txt") +
                         msg("Keine entprechenden Files vorhanden !") + "{R}",
               .status = 0,
               .calls = {"mail\\op.txt -x"},
               .programs = {"/usr/bin/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\DOS",
                 .extra = {program("C:\\DOS\\7PLUS.EXE"), plainFile("C:\\MAIL\\OP.TXT")},
                 .args = {"/t", "C:\\MAIL\\OP.TXT"},
                 .output = msg("Extrahieren von 7Plus-Files aus C:\\MAIL\\OP.TXT") +
                           msg("Keine entprechenden Files vorhanden !") + "{R}",
                 .status = 0,
                 .calls = {"C:\\MAIL\\OP.TXT -x"},
                 .programs = {"C:\\DOS\\7PLUS.EXE"}}},
    {.name = "NameReadAsAnOption",
     .files = {p01("-FOO")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/usr/bin",
               .extra = {program("/usr/bin/7plus")},
               .output = decoding("-FOO") + report("-FOO", "") + filesWritten("-FOO.Pxx: -FOO.BIN") + "{R}",
               .status = 0,
               .calls = {"./-FOO.P01"},
               .programs = {"/usr/bin/7plus"}},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\DOS",
                 .extra = {program("C:\\DOS\\7PLUS.EXE")},
                 .output = decoding("-FOO") + report("-FOO", "") + filesWritten("-FOO.Pxx: -FOO.BIN") + "{R}",
                 .status = 0,
                 .calls = {".\\-FOO.P01"},
                 .programs = {"C:\\DOS\\7PLUS.EXE"}}},
    {.name = "RootDirectory",
     .files = {p01("FOO")},
     .posix = {.cwd = "/",
               .path = "/usr/bin",
               .extra = {program("/usr/bin/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"/usr/bin/7plus"},
               .workDir = "/"},
     .windows = {.cwd = "C:\\",
                 .path = "C:\\DOS",
                 .extra = {program("C:\\DOS\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"C:\\DOS\\7PLUS.EXE"},
                 .workDir = "C:\\"}},
    {.name = "WorkingDirectoryTooLong",
     .files = {p01("FOO")},
     .posix = {.cwd = "/" + longDir,
               .path = "/usr/bin",
               .extra = {program("/usr/bin/7plus")},
               .output = decoded,
               .status = 0,
               .calls = {"FOO.P01"},
               .programs = {"/usr/bin/7plus"},
               .workDir = "./"},
     .windows = {.cwd = "C:\\" + longDir,
                 .path = "C:\\DOS",
                 .extra = {program("C:\\DOS\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"C:\\DOS\\7PLUS.EXE"},
                 .workDir = ".\\"}},
    {.name = "NothingToDo",
     .files = {plainFile("README.TXT")},
     .posix = {.cwd = "/home/op/mail",
               .path = "/usr/bin",
               .extra = {program("/usr/bin/7plus")},
               .output = nothingFound + "{R}",
               .status = 0},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\DOS",
                 .extra = {program("C:\\DOS\\7PLUS.EXE")},
                 .output = windowsNothingFound + "{R}",
                 .status = 0}},
    // A failed decode leaves an error report and a metafile; the Unix coder keeps its index in a
    // file of its own beside them, 7PLUS.EXE inside the metafile. Without that index file the
    // Unix coder would fail on the metafile for ever, 7PLUS.EXE takes it up again.
    {.name = "AMetafileWithoutAnIndexFile",
     .files = {p01("FOO"), plainFile("FOO.7mf"), plainFile("FOO.err")},
     .posix =
         {.cwd = "/home/op/mail",
          .path = "/opt/b",
          .extra = {program("/opt/b/7plus")},
          .output = msg("FOO.Pxx wird nicht decodiert: FOO.7mf ist von einem abgebrochenen Lauf übrig. Erst "
                        "löschen, dann zwirb noch einmal starten.") +
                    report("", "FOO") + incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
          .status = 0},
     .windows = {.cwd = "C:\\HAM\\MAIL",
                 .path = "C:\\B",
                 .extra = {program("C:\\B\\7PLUS.EXE")},
                 .output = decoded,
                 .status = 0,
                 .calls = {"FOO.P01"},
                 .programs = {"C:\\B\\7PLUS.EXE"}}},
};

// The text with each "\n" as the rules' line end.
std::string lineEnds(const std::string& text, fake::Rules rules) {
    // The expected texts are already in POSIX form.
    if (rules == fake::Rules::posix) return text;
    std::string out;
    // Works on single characters, so "!\a\n" becomes "!\a\r\n" and an empty line "\n\n" becomes
    // "\r\n\r\n". Both branches build a std::string because the conditional needs one common type.
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Builds the world of one side, runs the program in it and compares the results. It relies on
// EXPECT rather than ASSERT, so a wrong text does not hide a wrong status or program, and one
// failed run shows its whole difference.
void checkSide(const RulesCase& c, const Side& side, fake::Rules rules) {
    fake::World w;
    w.rules = rules;
    w.cwd = side.cwd;
    // The assignment replaces the whole environment with a single variable, the one that names the
    // user's own place on that system. It therefore has to come before PATH is appended; the other
    // way round PATH would be lost.
    w.env = {rules == fake::Rules::posix
                 ? std::pair<std::string, std::string>{"HOME", "/home/op"}
                 : std::pair<std::string, std::string>{"LOCALAPPDATA", "C:\\Users\\op"}};
    if (side.path != nullptr) w.env.push_back({"PATH", side.path});
    // Leaves the search to the row's own PATH and programs. The rows that expect the decoder to be
    // missing depend on this.
    w.decoderInPath = false;
    w.files = c.files;
    // Appends to the shared files just assigned, so the order of these two statements matters: an
    // assignment afterwards would drop the side's programs.
    w.files.insert(w.files.end(), side.extra.begin(), side.extra.end());
    w.args = side.args;
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), lineEnds(side.output, rules));
    EXPECT_EQ(o.status, side.status);
    // Compared as whole lists, so an additional or missing decoder run fails here even if the
    // screen text is right.
    EXPECT_EQ(o.calls, side.calls);
    EXPECT_EQ(o.programs, side.programs);
    // The fake's outcome does not supply this value; it is read from the program's global run
    // state, so it has to be looked at before another run can overwrite it.
    if (!side.workDir.empty()) { EXPECT_STREQ(runState.workDir.c_str(), side.workDir.c_str()); }
}

// The parameter is the whole row, and the test body picks the side. One fixture is enough for both
// systems.
class Rules : public ::testing::TestWithParam<RulesCase> {};

// Two tests instead of one loop over the sides: a failure names the system in the test name, and
// either side can be run alone with a filter.
TEST_P(Rules, OnPosix) { checkSide(GetParam(), GetParam().posix, fake::Rules::posix); }
TEST_P(Rules, OnWindows) { checkSide(GetParam(), GetParam().windows, fake::Rules::windows); }

// Names come from the rows, as in Cases/Rules.OnWindows/DriveEntry. They must be distinct and made
// of letters, digits or underscores, otherwise GoogleTest rejects the instantiation.
INSTANTIATE_TEST_SUITE_P(Cases, Rules, ::testing::ValuesIn(rulesCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
