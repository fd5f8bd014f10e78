// How the built zwirb finds its decoder: "7plus" in the working directory first, then along
// PATH, and only an executable regular file counts. One table of what lies where, checked for
// the output after the banner, the exit status and the calls that reached the stand-in.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_support.h"

namespace e2e {
namespace {

enum class Odd { none, standin, notExecutable, directory, notAProgram };

struct Lookup {
    std::string name;
    Odd inWorkDir;     // what lies in the working directory under the name 7plus
    Odd onPath;        // what lies under that name in the first directory of PATH
    bool standinNext;  // the stand-in's folder follows on PATH
    std::string out;
    int status;
    std::vector<std::string> calls = {};
    std::string version;  // the decoder that --version names ({work}, {aux}, {standin}), "" none
};

const std::string kMissing = "7Plus-Decoder 7plus nicht vorhanden !\a\n";
const std::string kDecoded = "\nDecodieren von LOGBOOK.Pxx\n7plus stand-in: logbook.p01\n" +
                             report({"LOGBOOK"}, {}) + filesWritten({"LOGBOOK.Pxx: logbook.dat"});
// The status of a run that finds no decoder.
constexpr int kNoDecoder = 201;

const Lookup kLookups[] = {
    {.name = "missing",
     .inWorkDir = Odd::none,
     .onPath = Odd::none,
     .standinNext = false,
     .out = kMissing,
     .status = kNoDecoder,
     .version = ""},
    {.name = "not_executable_on_path",
     .inWorkDir = Odd::none,
     .onPath = Odd::notExecutable,
     .standinNext = false,
     .out = kMissing,
     .status = kNoDecoder,
     .version = ""},
    {.name = "directory_named_7plus_in_work_dir",
     .inWorkDir = Odd::directory,
     .onPath = Odd::none,
     .standinNext = false,
     .out = kMissing,
     .status = kNoDecoder,
     .version = ""},
    {.name = "in_work_dir",
     .inWorkDir = Odd::standin,
     .onPath = Odd::none,
     .standinNext = false,
     .out = kDecoded,
     .status = 0,
     .calls = {"logbook.p01"},
     .version = "{work}/7plus"},
    {.name = "not_executable_ones_passed_over",
     .inWorkDir = Odd::notExecutable,
     .onPath = Odd::notExecutable,
     .standinNext = true,
     .out = kDecoded,
     .status = 0,
     .calls = {"logbook.p01"},
     .version = "{standin}/7plus"},
    {.name = "first_executable_on_path_cannot_start",
     .inWorkDir = Odd::none,
     .onPath = Odd::notAProgram,
     .standinNext = true,
     .out = "\nDecodieren von LOGBOOK.Pxx\n\nFehler beim Aufruf von 7PLUS\n",
     .status = 1,
     .version = "{aux}/odd/7plus"},
};

void place(const Sandbox& box, const std::string& path, Odd odd) {
    const std::string standin = fileContent(std::string(ZWIRB_STANDIN_DIR) + "/7plus");
    switch (odd) {
        case Odd::none:
            break;
        case Odd::standin:
            box.putExecutable(path, standin, true);
            break;
        case Odd::notExecutable:
            box.putExecutable(path, standin, false);
            break;
        case Odd::directory:
            std::filesystem::create_directory(path);
            break;
        case Odd::notAProgram:
            box.putExecutable(path, "kein Programm\n", true);
            break;
    }
}

// Names a case by its name alone in test listings.
void PrintTo(const Lookup& c, std::ostream* os) { *os << c.name; }

class DecoderLookupTest : public ::testing::TestWithParam<Lookup> {};

TEST_P(DecoderLookupTest, FoundWhereItMayRun) {
    const Lookup& c = GetParam();
    Sandbox box;
    box.put(partSet("logbook", "LOGBOOK.DAT", 2)[0]);
    place(box, box.work + "/7plus", c.inWorkDir);
    std::filesystem::create_directory(box.aux + "/odd");
    place(box, box.aux + "/odd/7plus", c.onPath);
    RunSetup run;
    run.path = box.aux + "/odd" + (c.standinNext ? std::string(":") + ZWIRB_STANDIN_DIR : "");

    // --version names the decoder that the run then starts, found the same way.
    RunSetup asked = run;
    asked.args = {"--version"};
    const Result named = runPiped(box, asked);
    std::string lines;
    EXPECT_TRUE(splitBanner(named.out, &lines)) << named.out;
    const std::string decoder =
        c.version.empty()
            ? "keiner gefunden, 7plus liegt weder im aktuellen Verzeichnis noch auf PATH."
            : fill(c.version, {{"work", box.work}, {"aux", box.aux}, {"standin", ZWIRB_STANDIN_DIR}});
    EXPECT_EQ(lines, "Lizenz: MIT\n7PLUS-Decoder: " + decoder + "\n");
    EXPECT_EQ(named.status, 0);

    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest, c.out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(box.decoderCalls(), c.calls);
    std::vector<std::string> left = {"logbook.p01"};
    // A decode that ended with 0 has written the original.
    if (!c.calls.empty()) left.insert(left.begin(), "logbook.dat");
    if (c.inWorkDir != Odd::none) left.insert(left.begin(), "7plus");
    EXPECT_EQ(box.names(), left);
}

INSTANTIATE_TEST_SUITE_P(Lookups, DecoderLookupTest, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return info.param.name; });

// The shapes a PATH takes: empty entries (the current directory) around the decoder's folder,
// an entry ending in "/", and a relative entry, which names a folder below the current one.
struct PathShape {
    std::string name;
    std::string path;  // "{dir}" stands for a folder holding the stand-in
    bool belowWork;    // that folder is work/bin, else the stand-in's own folder
};
void PrintTo(const PathShape& c, std::ostream* os) { *os << c.name; }

const PathShape kPathShapes[] = {
    {.name = "empty_entries_around", .path = "::{dir}:", .belowWork = false},
    {.name = "entry_ending_in_slash", .path = "/nonexistent:{dir}/", .belowWork = false},
    {.name = "relative_entry", .path = "nowhere:{dir}", .belowWork = true},
};

class PathShapeTest : public ::testing::TestWithParam<PathShape> {};

TEST_P(PathShapeTest, DecoderFoundAlongEveryShape) {
    const PathShape& c = GetParam();
    Sandbox box;
    box.put(partSet("logbook", "LOGBOOK.DAT", 2)[0]);
    std::string dir = ZWIRB_STANDIN_DIR;
    if (c.belowWork) {
        std::filesystem::create_directory(box.work + "/bin");
        place(box, box.work + "/bin/7plus", Odd::standin);
        dir = "bin";
    }
    RunSetup run;
    run.path = c.path;
    run.path.replace(run.path.find("{dir}"), 5, dir);
    const Result result = runPiped(box, run);
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest, kDecoded);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{"logbook.p01"});
}

INSTANTIATE_TEST_SUITE_P(Shapes, PathShapeTest, ::testing::ValuesIn(kPathShapes),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
