// A mailbox worked every day: two runs over one folder with what happens in between (an edit,
// a mail that grows, a part or a correction that comes later, a damaged memory). The second run
// overwrites nothing, redoes nothing it did before, and takes what is new.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Day {
    std::vector<std::string> args = {};
    std::string script = {};  // the stand-in's script of the day
};

struct DailyRun {
    std::string name;
    std::vector<FileSpec> files;  // the folder before the first day
    Day first;
    std::function<void(const Sandbox&)> between;  // what happens until the second day
    Day second;
    std::vector<std::string> calls;                             // the second day's decoder calls
    std::vector<std::string> shows;                             // texts the second day's output holds
    std::vector<std::pair<std::string, std::string>> contents;  // files and their bytes after it
    std::vector<std::string> gone = {};                         // files not there after it
};
void PrintTo(const DailyRun& c, std::ostream* os) { *os << c.name; }

const std::string kQsl = partText("QSL.TXT", 1, 1, 560);
const std::string kLog = partText("LOG.DAT", 1, 1, 900);
const std::string kDecodedText = "decoded by the stand-in\n";
// What the stand-in writes as an original of the size.
std::string decodedBy(long size) { return wholeOriginal(kDecodedText, size); }

// The stand-in's line by which extracting the mail writes the part.
std::string extracts(const std::string& mail, const std::string& part, const std::string& text) {
    return standinWrites(mail, part, text);
}

void append(const Sandbox& box, const std::string& name, const std::string& text) {
    const std::string path = box.work + "/" + name;
    writeFile(path, fileContent(path) + text, 0);
}

// Every memory file of the run's state folder (HOME is the sandbox's aux folder).
std::vector<std::string> memoryFiles(const Sandbox& box) {
    std::vector<std::string> files;
    const fs::path folder = fs::path(box.aux) / ".local/state/zwirbelhut";
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

const DailyRun kDailyRuns[] = {
    // Day two finds the same mail: nothing is extracted or decoded again, the edit stays. The
    // edited original is read once as a mail would be; nothing is decoded over it.
    {.name = "second_run_overwrites_nothing_and_redoes_nothing",
     .files = {text("mail.txt", "From DL1XYZ\n\n" + kQsl)},
     .first = {.args = {"/g", "/k"}, .script = extracts("mail.txt", "qsl.7pl", kQsl)},
     .between = [](const Sandbox& box) { append(box, "qsl.txt", "edited\n"); },
     .second = {.args = {"/g", "/k"}, .script = extracts("mail.txt", "qsl.7pl", kQsl)},
     .calls = {"qsl.txt|-x"},
     .shows = {"Unveränderte Mails übergangen: 1"},
     .contents = {{"qsl.txt", decodedBy(560) + "edited\n"}},
     .gone = {"qsl.7pl"}},
    // The terminal program appends to its capture file: the old set in it is known, the new
    // one decoded; the copies extracted again go as sources.
    {.name = "capture_file_that_grows",
     .files = {text("capture.txt", "From DL1XYZ\n\n" + kQsl)},
     .first = {.args = {"/g", "/k"}, .script = extracts("capture.txt", "qsl.7pl", kQsl)},
     .between = [](const Sandbox& box) { append(box, "capture.txt", "From DL2ABC\n\n" + kLog); },
     .second = {.args = {"/g", "/k"},
                .script =
                    extracts("capture.txt", "qsl.7pl", kQsl) + extracts("capture.txt", "log.7pl", kLog)},
     .calls = {"capture.txt|-x", "log.7pl"},
     .shows = {"Schon früher decodiert, nicht noch einmal:\n  QSL.7PL: qsl.txt\n",
               "Geschriebene Files:\n  LOG.7PL: log.dat\n"},
     .contents = {{"qsl.txt", decodedBy(560)}, {"log.dat", decodedBy(900)}},
     .gone = {"qsl.7pl", "log.7pl"}},
    // The last part comes a day later, in a mail of its own: the set is decoded then, though its
    // first part is old.
    {.name = "set_completed_by_a_later_mail",
     .files = {text("day1.txt", "From DL1XYZ\n\n" + partText("BIG.DAT", 1, 3) + partText("BIG.DAT", 2, 3))},
     .first = {.args = {"/g"},
               .script = extracts("day1.txt", "big.p01", partText("BIG.DAT", 1, 3)) +
                         extracts("day1.txt", "big.p02", partText("BIG.DAT", 2, 3)) + "big.p01 exit 11\n"},
     .between =
         [](const Sandbox& box) {
             box.put(text("day2.txt", "From DL1XYZ\n\n" + partText("BIG.DAT", 3, 3), 0));
         },
     .second = {.args = {"/g"}, .script = extracts("day2.txt", "big.p03", partText("BIG.DAT", 3, 3))},
     .calls = {"day2.txt|-x", "big.p01"},
     .shows = {"Unveränderte Mails übergangen: 1", "Geschriebene Files:\n  BIG.Pxx: big.dat\n"},
     .contents = {{"big.dat", decodedBy(6000)}}},
    // A failed decode leaves the coder's working files; the sender's correction comes in a mail
    // the next day and is applied although the parts are old.
    {.name = "late_correction_is_applied",
     .files = {text("prog.p01", partText("PROG.BIN", 1, 2)), text("prog.p02", partText("PROG.BIN", 2, 2)),
               text("day2.txt", "From DL1XYZ\n\n" + correctionText("PROG.BIN", 6000, 2))},
     .first = {.args = {"/d"}, .script = "prog.p01 exit 11\n"},
     .between =
         [](const Sandbox& box) {
             box.put(text("prog.err", errorReportText("PROG.BIN", 6000, 2)));
             writeFile(box.work + "/day2.txt", fileContent(box.work + "/day2.txt"), 0);
         },
     .second = {.args = {"day2.txt", "-f"},
                .script = extracts("day2.txt", "prog.cor", correctionText("PROG.BIN", 6000, 2)) +
                          standinWrites("prog.cor", "prog.bin", decodedBy(6000))},
     .calls = {"day2.txt|-x|-f", "prog.cor|-f"},
     .shows = {"Korrektur von PROG.Pxx mit PROG.COR", "Geschriebene Files:\n  PROG.Pxx: prog.bin\n"},
     .contents = {{"prog.bin", decodedBy(6000)}}},
    // The operator took the decoded file away: the set, known from the memory, is not decoded
    // again, and "/k" keeps its parts, which may be its last copy now.
    {.name = "original_taken_away_parts_kept",
     .files = {text("qsl.7pl", kQsl)},
     .first = {.args = {}},
     .between = [](const Sandbox& box) { fs::remove(box.work + "/qsl.txt"); },
     .second = {.args = {"/k"}},
     .calls = {},
     .shows = {"Schon früher decodiert, nicht noch einmal:\n  QSL.7PL: QSL.TXT\n"},
     .contents = {{"qsl.7pl", kQsl}},
     .gone = {"qsl.txt"}},
    // A memory that cannot be read costs its work, never a file: said once, the original that
    // stands is not overwritten.
    {.name = "damaged_memory",
     .files = {text("qsl.7pl", kQsl)},
     .first = {.args = {}},
     .between =
         [](const Sandbox& box) {
             for (const std::string& file : memoryFiles(box))
                 writeFile(file, "zwirbelhut-memory 1\nmail zz\n");
         },
     .second = {.args = {}},
     .calls = {},
     .shows = {"Das Gedächtnis dieses Verzeichnisses ist unlesbar, Zwirbelhut beginnt es neu.",
               "QSL.Pxx wird nicht decodiert: qsl.txt steht schon da."},
     .contents = {{"qsl.txt", decodedBy(560)}, {"qsl.7pl", kQsl}}},
};

class DailyTest : public ::testing::TestWithParam<DailyRun> {};

TEST_P(DailyTest, SecondDayDestroysNothingAndRedoesNothing) {
    const DailyRun& c = GetParam();
    Sandbox box;
    for (const FileSpec& f : c.files) box.put(f);
    RunSetup run;
    run.path = ZWIRB_STANDIN_DIR;
    run.args = c.first.args;
    run.script = c.first.script;
    const Result first = runPiped(box, run);
    ASSERT_FALSE(first.timedOut) << first.out;
    ASSERT_EQ(first.status, 0) << first.out;
    c.between(box);
    const std::size_t callsBefore = box.decoderCalls().size();

    run.args = c.second.args;
    run.script = c.second.script;
    const Result second = runPiped(box, run);
    ASSERT_FALSE(second.timedOut) << second.out;
    EXPECT_EQ(second.status, 0) << second.out;
    const std::vector<std::string> all = box.decoderCalls();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(callsBefore), all.end()), c.calls)
        << second.out;
    for (const std::string& text : c.shows)
        EXPECT_NE(second.out.find(text), std::string::npos) << text << "\n" << second.out;
    for (const auto& [name, bytes] : c.contents) EXPECT_EQ(fileContent(box.work + "/" + name), bytes) << name;
    for (const std::string& name : c.gone) EXPECT_FALSE(fs::exists(box.work + "/" + name)) << name;
    // Nothing of the program's own lies in the mailbox.
    for (const std::string& name : box.names()) EXPECT_EQ(name.find("zwirb"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Daily, DailyTest, ::testing::ValuesIn(kDailyRuns),
                         [](const auto& info) { return info.param.name; });

// Where no state folder is to be had, the run says so once and works as without a memory.
TEST(Memory, NoStateFolderIsSaidOnce) {
    Sandbox box;
    box.put(text("qsl.7pl", kQsl));
    RunSetup run;
    run.path = ZWIRB_STANDIN_DIR;
    run.extraEnv = {"XDG_STATE_HOME=/dev/null/state"};
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0);
    const std::string said =
        "Kein Ordner für das Gedächtnis von Zwirbelhut, es arbeitet diesmal ohne Gedächtnis.";
    const std::size_t at = result.out.find(said);
    EXPECT_NE(at, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(said, at + 1), std::string::npos) << result.out;
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{"qsl.7pl"});
    EXPECT_TRUE(memoryFiles(box).empty());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A new directory under the path of one that is gone starts with no memory, and without a word:
// the old memory speaks for the old directory only.
TEST(Memory, AnotherDirectoryUnderTheSamePathStartsAfresh) {
    Sandbox box;
    box.put(text("qsl.7pl", kQsl));
    RunSetup run;
    run.path = ZWIRB_STANDIN_DIR;
    ASSERT_EQ(runPiped(box, run).status, 0);
    ASSERT_EQ(memoryFiles(box).size(), 1u);
    fs::rename(box.work, box.work + ".old");
    fs::create_directory(box.work);
    box.put(text("qsl.7pl", kQsl));
    const Result result = runPiped(box, run);
    fs::remove_all(box.work + ".old");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("Gedächtnis"), std::string::npos) << result.out;
    // Decoded anew: the set decoded in the old directory is no set of this one.
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{"qsl.7pl", "qsl.7pl"}));
}

}  // namespace
}  // namespace e2e
