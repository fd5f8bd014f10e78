// The language of whole runs of the built zwirb under glibc's gettext: every whole run again in
// English, its texts from po/en.po; today's German bytes under C, POSIX, an unset locale and a
// German one; English only where an English locale exists. The locales are made by the tests
// themselves (localedef into a folder of their own, named by LOCPATH), whatever the machine has
// generated.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_support.h"
#include "tests/e2e/language.h"
#include "tests/scenario/english.h"

namespace e2e {

namespace {

// The folder of the locales made for this test program, made at its first use; "" when
// localedef could not make them (the sources of package locales missing).
std::string madeLocales;
bool localesTried = false;

struct LocalesCleanup {
    ~LocalesCleanup() {
        if (!madeLocales.empty() && madeLocales != ZWIRB_TEST_LOCALES)
            std::filesystem::remove_all(madeLocales);
    }
} cleanup;

}  // namespace

const std::string& localeDir() {
    if (localesTried) return madeLocales;
    localesTried = true;
    // ctest makes them once for the whole build (the fixture test e2e.make_locales); a test
    // program started by hand makes its own.
    const std::string shared = ZWIRB_TEST_LOCALES;
    std::error_code ec;
    if (std::filesystem::exists(shared + "/en_US.UTF-8/LC_MESSAGES", ec) &&
        std::filesystem::exists(shared + "/de_DE.UTF-8/LC_MESSAGES", ec)) {
        madeLocales = shared;
        return madeLocales;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/zwirb-locales.XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return madeLocales;
    const std::string make = "localedef -i en_US -f UTF-8 " + dir +
                             "/en_US.UTF-8 >/dev/null 2>&1 && "
                             "localedef -i de_DE -f UTF-8 " +
                             dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        return madeLocales;
    }
    madeLocales = dir;
    return madeLocales;
}

namespace {

const std::string kPart = " go_7+. 001 of 001 FOO.BIN      0006000 (7PLUS v2.25)\ncode line\n";

struct LanguageRun {
    std::string name;
    std::vector<std::string> env = {};  // besides LOCPATH, the folder of the tests' own locales
    bool english;
};
void PrintTo(const LanguageRun& c, std::ostream* os) { *os << c.name; }

const LanguageRun kLanguageRuns[] = {
    {.name = "unset", .english = false},
    {.name = "lang_c", .env = {"LANG=C"}, .english = false},
    {.name = "lang_posix", .env = {"LANG=POSIX"}, .english = false},
    {.name = "lc_all_c", .env = {"LC_ALL=C", "LANG=en_US.UTF-8"}, .english = false},
    {.name = "lang_german", .env = {"LANG=de_DE.UTF-8"}, .english = false},
    {.name = "lc_messages_german_over_english_lang",
     .env = {"LANG=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8"},
     .english = false},
    {.name = "language_ignored_under_c", .env = {"LANG=C", "LANGUAGE=en"}, .english = false},
    {.name = "english_locale_not_there", .env = {"LANG=en_GB.UTF-8"}, .english = false},
    {.name = "lang_english", .env = {"LANG=en_US.UTF-8"}, .english = true},
    {.name = "lc_messages_english", .env = {"LANG=de_DE.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, .english = true},
    {.name = "lc_all_english", .env = {"LANG=de_DE.UTF-8", "LC_ALL=en_US.UTF-8"}, .english = true},
    {.name = "language_english_over_german", .env = {"LANG=de_DE.UTF-8", "LANGUAGE=en"}, .english = true},
};

class LanguageTest : public ::testing::TestWithParam<LanguageRun> {};

// A question answered J, a decode, an outcome message and the report: German byte for byte as
// ever, or all of it in English.
TEST_P(LanguageTest, GermanBytesOrEnglish) {
    const LanguageRun& c = GetParam();
    if (localeDir().empty()) GTEST_SKIP() << "localedef could not make en_US.UTF-8 (Debian package locales)";
    Sandbox box;
    box.put(text("foo.p01", kPart));
    box.put(text("bar.p01", kPart));
    RunSetup run;
    run.args = {"/m"};
    run.path = ZWIRB_STANDIN_DIR;
    run.script = "bar.p01 exit 11\n";
    run.input = "JJ";
    run.extraEnv = c.env;
    run.extraEnv.push_back("LOCPATH=" + localeDir());
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    const std::vector<std::string> order = box.listingOrder({"bar.p01", "foo.p01"});
    std::string german;
    for (const std::string& name : order) {
        const std::string base = name == "foo.p01" ? "FOO" : "BAR";
        german += "\n" + base + ".Pxx decodieren [J/N/Esc] ?" + decoding(base) + coder(name);
        if (base == "BAR") german += ended(11) + msg("Decodierung von BAR.Pxx nicht erfolgreich.");
    }
    german += report({"FOO"}, {"BAR"}) + incomplete({"FOO.BIN: 1 von 1 Teilen"}) +
              filesWritten({"FOO.Pxx: foo.bin"});
    EXPECT_EQ(rest, c.english ? scenario::inEnglish(german, fake::Rules::posix) : german);
    EXPECT_NE(result.out.find(c.english ? "Zwirbelhut - version" : "Zwirbelhut - Version"),
              std::string::npos);
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LanguageTest, ::testing::ValuesIn(kLanguageRuns),
                         [](const auto& info) { return info.param.name; });

struct AnswerRun {
    std::string name;
    std::string lang;
    std::string input;
    std::string out;  // after the banner
    int status;
};
void PrintTo(const AnswerRun& c, std::ostream* os) { *os << c.name; }

const AnswerRun kAnswers[] = {
    {.name = "english_y",
     .lang = "en_US.UTF-8",
     .input = "y",
     .out = "\nDecode FOO.Pxx [Y/N/Esc]?\nDecoding FOO.Pxx\n",
     .status = 0},
    {.name = "english_j",
     .lang = "en_US.UTF-8",
     .input = "j",
     .out = "\nDecode FOO.Pxx [Y/N/Esc]?\nDecoding FOO.Pxx\n",
     .status = 0},
    {.name = "english_n",
     .lang = "en_US.UTF-8",
     .input = "n",
     .out = "\nDecode FOO.Pxx [Y/N/Esc]?\nOK, FOO.Pxx is left alone.\n",
     .status = 0},
    {.name = "english_stop_y",
     .lang = "en_US.UTF-8",
     .input = "\x1by",
     .out = "\nDecode FOO.Pxx [Y/N/Esc]?\n\nStop Zwirbelhut [Y/N]?\a\n\nZwirbelhut stopped.\n",
     .status = 10},
    {.name = "english_stop_j",
     .lang = "en_US.UTF-8",
     .input = "\x1bJ",
     .out = "\nDecode FOO.Pxx [Y/N/Esc]?\n\nStop Zwirbelhut [Y/N]?\a\n\nZwirbelhut stopped.\n",
     .status = 10},
    {.name = "german_y",
     .lang = "de_DE.UTF-8",
     .input = "Y",
     .out = "\nFOO.Pxx decodieren [J/N/Esc] ?\nDecodieren von FOO.Pxx\n",
     .status = 0},
    {.name = "german_stop_y_asks_again",
     .lang = "de_DE.UTF-8",
     .input = "\x1byj",
     .out =
         "\nFOO.Pxx decodieren [J/N/Esc] ?\n\nZwirbelhut abbrechen [J/N] ?\a\nZwirbelhut abbrechen [J/N] ?\a\n\nZwirbelhut beendet.\n",
     .status = 10},
};

class AnswerTest : public ::testing::TestWithParam<AnswerRun> {};

// Both languages take J and Y as yes; the German abort question takes J alone, as ever.
TEST_P(AnswerTest, QuestionsInBothLanguages) {
    const AnswerRun& c = GetParam();
    if (localeDir().empty()) GTEST_SKIP() << "localedef could not make en_US.UTF-8 (Debian package locales)";
    Sandbox box;
    box.put(text("foo.p01", kPart));
    RunSetup run;
    run.args = {"/m"};
    run.path = ZWIRB_STANDIN_DIR;
    run.input = c.input;
    run.extraEnv = {"LANG=" + c.lang, "LOCPATH=" + localeDir()};
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest.substr(0, c.out.size()), c.out) << rest;
    EXPECT_EQ(result.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Runs, AnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
