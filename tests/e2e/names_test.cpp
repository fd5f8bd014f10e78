// Whole runs of the built zwirb over directories of Linux names, on the disk's file system and on
// tmpfs, which list a directory in other orders: long names offered and decoded under their
// aliases, names that differ only in case kept apart as sets of their own, aliases that hold
// across runs and while files come within a run, and the bound of the alias table.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "e2e_support.h"
#include "tests/posix/file_systems.h"

namespace e2e {
namespace {

const std::string kCleanUp = msg("Erfolgreich decodierte Quellfiles werden gelöscht.");
const std::string kTooMany = msg("Zu viele Files mit langem Namen, weitere werden übergangen !");

// A part of a set as 7PLUS writes it: its header line, then a code line.
std::string part(int number, int count, const std::string& original) {
    char header[96];
    std::snprintf(header, sizeof header, " go_7+. %03d of %03d %-12s 0000100 0000001 (7PLUS v2.2)\n", number,
                  count, original.c_str());
    return std::string(header) + "code\n";
}
// The same, as a stand-in script writes it (line ends as "\n").
std::string scriptedPart(int number, int count, const std::string& original) {
    std::string text = part(number, count, original);
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

using zwirb_test::FileSystem;
using zwirb_test::fileSystems;
using zwirb_test::TempRoot;

// A piece of the expected output that comes where the directory lists its file.
struct Placed {
    std::string file;  // real name, as the directory lists it
    std::string text;
};

struct NamesRun {
    std::string name;
    std::vector<std::string> args;
    std::vector<FileSpec> files;
    std::string script;               // stand-in script
    std::string input = {};           // standard input
    std::string head = {};            // expected output after the banner, first
    std::vector<Placed> placed = {};  // then these, in the directory's order of their files
    std::string tail = {};            // then this
    std::vector<Placed> calls;        // decoder calls ("ARG|ARG"), in the order of their files
    std::vector<std::string> left;    // files in the directory afterwards
};

const std::string kMail = "From DL1XYZ\nSubject: Logbuch\n\n";
const std::string kExtract =
    "DL1ABC-Nachricht-0001.txt write LogBook_2024.p01 " + scriptedPart(1, 2, "LOGBOOK.BIN") +
    "\nDL1ABC-Nachricht-0001.txt write LogBook_2024.p02 " + scriptedPart(2, 2, "LOGBOOK.BIN") + "\n" +
    standinWrites("LogBook_2024.p01", "logbook.bin", wholeOriginal("73\n", 100));
const std::string kExtracted =
    coder("DL1ABC-Nachricht-0001.txt -x") + wrote("LogBook_2024.p01") + wrote("LogBook_2024.p02");

// Two sets whose names differ only in case, each with header lines.
const std::vector<FileSpec> kTwinSets = {
    text("LOG.P01", part(1, 3, "LOG.BIN")), text("LOG.p02", part(2, 3, "LOG.BIN")),
    text("LOG.p03", part(3, 3, "LOG.BIN")), text("log.p01", part(1, 2, "LOG.TXT")),
    text("log.p02", part(2, 2, "LOG.TXT"))};

const NamesRun kRuns[] = {
    {.name = "long_names_offered_by_g_decoded_and_deleted",
     .args = {"/g", "/k"},
     .files = {text("DL1ABC-Nachricht-0001.txt", kMail), text("Notizen zum Logbuch", "73\n")},
     .script = kExtract,
     .placed = {{"DL1ABC-Nachricht-0001.txt",
                 msg("Extrahieren von 7Plus-Files aus DL1ABC~1.TXT") + kExtracted},
                {"Notizen zum Logbuch",
                 msg("Extrahieren von 7Plus-Files aus NOTIZE~1") + coder("Notizen zum Logbuch -x")}},
     .tail = decoding("LOGBOO~1") + coder("LogBook_2024.p01") + wrote("logbook.bin") + kCleanUp +
             report({"LOGBOO~1"}, {}) + filesWritten({"LOGBOO~1.Pxx: logbook.bin"}) + deleted(2),
     .calls = {{"DL1ABC-Nachricht-0001.txt", "DL1ABC-Nachricht-0001.txt|-x"},
               {"Notizen zum Logbuch", "Notizen zum Logbuch|-x"},
               {"~", "LogBook_2024.p01"}},
     .left = {"DL1ABC-Nachricht-0001.txt", "Notizen zum Logbuch", "logbook.bin"}},
    {.name = "long_name_offered_by_s",
     .args = {"/s"},
     .files = {text("DL1ABC-Nachricht-0001.txt", kMail)},
     .script = kExtract,
     .input = "j",
     .head = "\nDL1ABC~1.TXT extrahieren [J/N/Esc] ?" + msg("Extrahieren von 7Plus-Files aus DL1ABC~1.TXT") +
             kExtracted + decoding("LOGBOO~1") + coder("LogBook_2024.p01") + wrote("logbook.bin") +
             report({"LOGBOO~1"}, {}) + filesWritten({"LOGBOO~1.Pxx: logbook.bin"}),

     .calls = {{"~", "DL1ABC-Nachricht-0001.txt|-x"}, {"~", "LogBook_2024.p01"}},
     .left = {"DL1ABC-Nachricht-0001.txt", "LogBook_2024.p01", "LogBook_2024.p02", "logbook.bin"}},
    {.name = "case_twins_upper_set_decoded_lower_set_failed",
     .args = {"/k"},
     .files = kTwinSets,
     .script = "log.p01 exit 11\n",
     .placed = {{"LOG.P01", decoding("LOG") + coder("LOG.P01")},
                {"log.p01", decoding("LOG~1") + coder("log.p01") + ended(11) +
                                msg("Decodierung von LOG~1.Pxx nicht erfolgreich.")}},
     .tail = kCleanUp + report({"LOG"}, {"LOG~1"}) + incomplete({"LOG.TXT: 2 von 2 Teilen"}) +
             filesWritten({"LOG.Pxx: log.bin"}) + deleted(3),
     .calls = {{"LOG.P01", "LOG.P01"}, {"log.p01", "log.p01"}},
     .left = {"log.bin", "log.p01", "log.p02"}},
    {.name = "case_twins_upper_set_failed_lower_set_decoded",
     .args = {"/k"},
     .files = kTwinSets,
     .script = "LOG.P01 exit 11\n",
     .placed = {{"LOG.P01", decoding("LOG") + coder("LOG.P01") + ended(11) +
                                msg("Decodierung von LOG.Pxx nicht erfolgreich.")},
                {"log.p01", decoding("LOG~1") + coder("log.p01")}},
     .tail = kCleanUp + report({"LOG~1"}, {"LOG"}) + incomplete({"LOG.BIN: 3 von 3 Teilen"}) +
             filesWritten({"LOG~1.Pxx: log.txt"}) + deleted(2),
     .calls = {{"LOG.P01", "LOG.P01"}, {"log.p01", "log.p01"}},
     .left = {"LOG.P01", "LOG.p02", "LOG.p03", "log.txt"}},
    {.name = "mixed_spellings_of_one_name_two_entries",
     .args = {"/d"},
     .files = {text("Foo.p01", part(1, 1, "FOO.BIN")), text("fOO.p01", part(1, 1, "FOO2.BIN"))},
     .script = "fOO.p01 exit 11\n",
     .placed = {{"Foo.p01", decoding("FOO") + coder("Foo.p01")},
                {"fOO.p01", decoding("FOO~1") + coder("fOO.p01") + ended(11) +
                                msg("Decodierung von FOO~1.Pxx nicht erfolgreich.")}},
     .tail = report({"FOO"}, {"FOO~1"}) + incomplete({"FOO2.BIN: 1 von 1 Teilen"}) +
             filesWritten({"FOO.Pxx: foo.bin"}),
     .calls = {{"Foo.p01", "Foo.p01"}, {"fOO.p01", "fOO.p01"}},
     .left = {"Foo.p01", "fOO.p01", "foo.bin"}},
    // The decoder writes a set whose name comes first in byte order: it takes the next number,
    // the name given at the start stays.
    {.name = "alias_given_at_the_start_holds_when_files_come",
     .args = {"/g"},
     .files = {text("DL1ABC-Nachricht-0001.txt", kMail), text("LogBook_2025.p01", part(1, 1, "OLD.BIN"))},
     .script = "DL1ABC-Nachricht-0001.txt write LogBook_2023.p01 " + scriptedPart(1, 1, "NEW.BIN") + "\n",
     .head = msg("Extrahieren von 7Plus-Files aus DL1ABC~1.TXT") + coder("DL1ABC-Nachricht-0001.txt -x") +
             wrote("LogBook_2023.p01") + decoding("LOGBOO~2") + coder("LogBook_2023.p01") +
             report({"LOGBOO~2"}, {}) + filesWritten({"LOGBOO~2.Pxx: new.bin"}),

     .calls = {{"~", "DL1ABC-Nachricht-0001.txt|-x"}, {"~", "LogBook_2023.p01"}},
     .left = {"DL1ABC-Nachricht-0001.txt", "LogBook_2023.p01", "LogBook_2025.p01", "new.bin"}},
};

void PrintTo(const NamesRun& c, std::ostream* os) { *os << c.name; }

// The files the pieces are placed by, in the order the directory lists them now.
std::vector<std::string> listedOrder(const Sandbox& box, const NamesRun& c) {
    std::vector<std::string> files;
    for (const auto* pieces : {&c.placed, &c.calls}) {
        for (const Placed& p : *pieces) {
            if (p.file != "~") files.push_back(p.file);
        }
    }
    return box.listingOrder(files);
}

// The pieces in the given order of their files, then those placed "~", in the table's order.
std::vector<std::string> inOrder(const std::vector<std::string>& order, const std::vector<Placed>& pieces) {
    std::vector<std::string> out;
    for (const std::string& file : order) {
        for (const Placed& p : pieces) {
            if (p.file == file) out.push_back(p.text);
        }
    }
    for (const Placed& p : pieces) {
        if (p.file == "~") out.push_back(p.text);
    }
    return out;
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const std::string& p : pieces) text += p;
    return text;
}

Result runIn(const Sandbox& box, const std::vector<std::string>& args, const std::string& script,
             const std::string& input) {
    RunSetup run;
    run.args = args;
    run.path = ZWIRB_STANDIN_DIR;
    run.script = script;
    run.input = input;
    return runPiped(box, run);
}

class NamesRunTest : public ::testing::TestWithParam<NamesRun> {};

TEST_P(NamesRunTest, OutputCallsAndFilesLeft) {
    const NamesRun& c = GetParam();
    for (const FileSystem& fs : fileSystems) {
        if (!std::filesystem::is_directory(fs.root)) continue;
        TempRoot root(fs.root);
        Sandbox box;
        for (const FileSpec& file : c.files) box.put(file);
        const std::vector<std::string> order = listedOrder(box, c);
        const Result result = runIn(box, c.args, c.script, c.input);
        ASSERT_FALSE(result.timedOut) << fs.what << "\n" << result.out;
        std::string rest;
        EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
        EXPECT_EQ(rest, c.head + joined(inOrder(order, c.placed)) + c.tail) << fs.what;
        EXPECT_EQ(result.status, 0) << fs.what;
        EXPECT_EQ(result.err, "") << fs.what;
        EXPECT_EQ(box.decoderCalls(), inOrder(order, c.calls)) << fs.what;
        std::vector<std::string> left = c.left;
        std::sort(left.begin(), left.end());
        EXPECT_EQ(box.names(), left) << fs.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, NamesRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return info.param.name; });

std::string reportOf(const std::string& out) {
    std::size_t at = out.find("\nZwirbelhut-Statistik");
    return at == std::string::npos ? std::string() : out.substr(at);
}

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
        lines.push_back(text.substr(from, at - from));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The same directory gives the same aliases on every run, and so does a directory that holds
// the same names made in another order.
TEST(Aliases, SameOnEveryRunOverTheSameDirectory) {
    const std::vector<std::string> names = {"LogBook_2025.p01", "LogBook_2024.p01", "LogBook_2024.p02",
                                            "Logbuch-Mai.7pl",  "log.p01",          "LOG.P01"};
    const std::map<std::string, std::string> aliases = {{"LogBook_2024.p01", "LOGBOO~1"},
                                                        {"LogBook_2025.p01", "LOGBOO~2"},
                                                        {"Logbuch-Mai.7pl", "LOGBUC~1"},
                                                        {"LOG.P01", "LOG"},
                                                        {"log.p01", "LOG~1"}};
    for (const FileSystem& fs : fileSystems) {
        if (!std::filesystem::is_directory(fs.root)) continue;
        TempRoot root(fs.root);
        std::string firstOutput;
        for (bool reversed : {false, true}) {
            Sandbox box;
            std::vector<std::string> made = names;
            if (reversed) std::reverse(made.begin(), made.end());
            for (const std::string& n : made) box.put(text(n, part(1, 1, "X.BIN")));
            // Every decode fails, so the report names each alias with the file it stands for.
            std::string script;
            for (const std::string& n : names) script += n + " exit 11\n";
            std::vector<std::string> outputs;
            for (int run = 0; run < 2; run++) {
                const Result result = runIn(box, {"/d"}, script, "");
                ASSERT_FALSE(result.timedOut);
                outputs.push_back(result.out);
            }
            EXPECT_EQ(outputs[0], outputs[1]) << fs.what << (reversed ? " reversed" : "");
            for (const auto& [real, alias] : aliases) {
                EXPECT_NE(outputs[0].find(decoding(alias) + coder(real)), std::string::npos)
                    << fs.what << ": " << real << " as " << alias << "\n"
                    << outputs[0];
            }
            if (reversed) {
                // The listing order differs; the names in the report do not.
                EXPECT_EQ(sortedLines(reportOf(outputs[0])), sortedLines(reportOf(firstOutput))) << fs.what;
            } else {
                firstOutput = outputs[0];
            }
        }
    }
}

// Fills the working directory with long-named files first..last, quickly.
void putLongNames(const Sandbox& box, int first, int last) {
    for (int i = first; i <= last; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/Langer-Name-%06d.txt", box.work.c_str(), i);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << name;
        close(fd);
    }
}

// The table holds 65,536 aliased files. One more: the run says so once and goes on; the set
// with an 8.3 name is decoded and only its own files are deleted.
TEST(Aliases, PastTheBound) {
    for (const FileSystem& fs : fileSystems) {
        if (!std::filesystem::is_directory(fs.root)) continue;
        TempRoot root(fs.root);
        Sandbox box;
        putLongNames(box, 1, 65536);
        box.put(text("LOG.P01", part(1, 2, "LOG.BIN")));
        box.put(text("LOG.p02", part(2, 2, "LOG.BIN")));
        const Result full = runIn(box, {"/d"}, "", "");
        ASSERT_FALSE(full.timedOut) << fs.what;
        std::string rest;
        EXPECT_TRUE(splitBanner(full.out, &rest)) << full.out;
        EXPECT_EQ(rest, decoding("LOG") + coder("LOG.P01") + report({"LOG"}, {}) +
                            filesWritten({"LOG.Pxx: log.bin"}))
            << fs.what;

        // The operator takes the original away; its set, unstamped, is decoded again.
        std::filesystem::remove(box.work + "/log.bin");
        putLongNames(box, 65537, 65537);
        const Result past = runIn(box, {"/d", "/k"}, "", "");
        ASSERT_FALSE(past.timedOut) << fs.what;
        EXPECT_TRUE(splitBanner(past.out, &rest)) << past.out;
        EXPECT_EQ(rest, kTooMany + decoding("LOG") + coder("LOG.P01") + kCleanUp + report({"LOG"}, {}) +
                            filesWritten({"LOG.Pxx: log.bin"}) + deleted(2))
            << fs.what;
        EXPECT_EQ(past.status, 0);
        std::vector<std::string> left = box.names();
        // The decoded original stays beside the long names.
        auto original = std::find(left.begin(), left.end(), "log.bin");
        EXPECT_TRUE(original != left.end()) << fs.what;
        if (original != left.end()) left.erase(original);
        EXPECT_EQ(left.size(), 65537u) << fs.what;
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const std::string& n) {
            return n.rfind("Langer-Name-", 0) == 0;
        })) << fs.what;
    }
}

}  // namespace
}  // namespace e2e
