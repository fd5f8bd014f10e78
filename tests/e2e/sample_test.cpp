// The one check on files that the real Unix 7PLUS wrote (the folder beside the project; it skips
// without it): zwirb reads their header lines as it reads the tests' own fixtures, and those
// fixtures carry the same header lines, column for column, as the coder's files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "e2e_support.h"

namespace e2e {
namespace {

// Where the files that the real 7PLUS wrote lie: beside the project, not in it.
const std::string samplesFolder =
    std::filesystem::path(ZWIRB_SOURCE_DIR "/../shared/samples/7plus").lexically_normal().string();

// The folder of those files, or "" when it is not there.
std::string samplesDir() {
    std::error_code ec;
    return std::filesystem::is_directory(samplesFolder, ec) ? samplesFolder : std::string();
}

// A file for the sandbox holding the sample file at PATH below the samples folder.
FileSpec sample(const std::string& name, const std::string& path) {
    return text(name, fileContent(samplesDir() + "/" + path));
}

#define SKIP_WITHOUT_SAMPLES() \
    if (samplesDir().empty()) GTEST_SKIP() << "the real coder's files are not there: " << samplesFolder

// The first COUNT lines of a text; the last of them only up to the first MARK in it.
std::string head(const std::string& text, int count, const std::string& mark) {
    std::size_t last = 0;
    for (int i = 1; i < count; ++i) last = text.find('\n', last) + 1;
    return text.substr(0, std::min(text.find('\n', last), text.find(mark, last)));
}

struct HeaderPair {
    std::string sample;   // below the samples folder
    std::string fixture;  // what the tests make for it
    int lines;            // header lines compared
    std::string mark;     // the last of them compared only up to here (what follows varies)
};
void PrintTo(const HeaderPair& c, std::ostream* os) { *os << c.sample; }

const HeaderPair kHeaderPairs[] = {
    {.sample = "intact/logbook.p01",
     .fixture = partText("LOGBOOK.DAT", 1, 3),
     .lines = 1,
     .mark = "(7PLUS v2.2)"},
    {.sample = "intact/logbook.p02",
     .fixture = partText("LOGBOOK.DAT", 2, 3),
     .lines = 1,
     .mark = "(7PLUS v2.2)"},
    {.sample = "intact/logbook.p03",
     .fixture = partText("LOGBOOK.DAT", 3, 3),
     .lines = 1,
     .mark = "(7PLUS v2.2)"},
    {.sample = "intact/qsl.7pl",
     .fixture = partText("QSL.TXT", 1, 1, 560),
     .lines = 1,
     .mark = "(7PLUS v2.2)"},
    {.sample = "damaged/logbook.cor", .fixture = correctionText("LOGBOOK.DAT"), .lines = 2, .mark = " ["},
    {.sample = "damaged/logbook.err", .fixture = errorReportText("LOGBOOK.DAT"), .lines = 2, .mark = "\n"},
};

class SampleHeaders : public ::testing::TestWithParam<HeaderPair> {};

TEST_P(SampleHeaders, FixtureCarriesTheCodersHeaderLines) {
    SKIP_WITHOUT_SAMPLES();
    const HeaderPair& c = GetParam();
    const std::string real = fileContent(samplesDir() + "/" + c.sample);
    EXPECT_EQ(head(c.fixture, c.lines, c.mark), head(real, c.lines, c.mark));
}

INSTANTIATE_TEST_SUITE_P(Sample, SampleHeaders, ::testing::ValuesIn(kHeaderPairs), [](const auto& info) {
    std::string name = info.param.sample;
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
    return name;
});

// The coder's own set with its correction file and error report, and a single-part file: the
// correction phase reads the target from the correction file, and /k deletes exactly the parts,
// the single-part file and the correction file, which it ties to the decodes by their headers.
TEST(SampleRun, HeaderReadersOnTheCodersOwnFiles) {
    SKIP_WITHOUT_SAMPLES();
    Sandbox box;
    for (const char* name : {"logbook.cor", "logbook.err", "logbook.p01", "logbook.p02", "logbook.p03"}) {
        box.put(sample(name, std::string("damaged/") + name));
    }
    box.put(sample("qsl.7pl", "intact/qsl.7pl"));
    std::vector<std::string> decoded;
    std::vector<std::string> written;
    std::string decodes;
    for (const std::string& name : box.listingOrder({"logbook.p01", "qsl.7pl"})) {
        decoded.push_back(name == "qsl.7pl" ? "QSL" : "LOGBOOK");
        written.push_back(name == "qsl.7pl" ? "QSL.7PL: qsl.txt" : "LOGBOOK.Pxx: logbook.dat");
        decodes += "\nDecodieren von " + decoded.back() + ".Pxx\n7plus stand-in: " + name + "\n";
    }
    RunSetup run;
    run.args = {"/k"};
    run.path = ZWIRB_STANDIN_DIR;

    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest, "\nKorrektur von LOGBOOK.Pxx mit LOGBOOK.COR\n7plus stand-in: logbook.cor\n" + decodes +
                        "\nErfolgreich decodierte Quellfiles werden gelöscht.\n" + report(decoded, {}) +
                        filesWritten(written) + deleted(5));
    EXPECT_EQ(result.status, 0);
    // The originals, written under the long names of the coder's own parts, stay.
    EXPECT_EQ(box.names(), (std::vector<std::string>{"logbook.dat", "logbook.err", "qsl.txt"}));
}

}  // namespace
}  // namespace e2e
