// The program in English: which environment asks for it, and the texts an English user sees,
// written out here as an English user reads them (the other tables run in both languages with
// the English taken from po/en.po). Both languages take J and Y as yes.

#include <gtest/gtest.h>

#include "base/end.h"
#include "tests/scenario/english.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Fields stand in the order in which the rows name them, since designated initialisers must follow
// the declaration; a new field needs its place in both. A row leaves out what has a default, so a
// plain posix case gives only its name, its environment and the expected language.
struct LanguageCase {
    const char* name;
    Env env = {};
    fake::Rules rules = fake::Rules::posix;
    bool displayEnglish = false;            // windows: the user's display language is English
    std::vector<std::string> missing = {};  // posix: locales not generated on the machine
    // Has no default, and each row spells it out: a row that left it out would get false and so
    // expect German.
    bool english;
};
// GoogleTest finds this by the argument's namespace, so it must stay beside the type; a failing
// case is then printed by its name instead of as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

// The rows fix an order of precedence. LC_ALL beats LC_MESSAGES, which beats LANG, and an empty
// variable counts as unset. LANGUAGE overrides that locale, but not when it is unset, C or not
// generated; C.UTF-8 does let it through. Its list is read from the left: "fr::en_GB" gives
// English, as the French and the empty entry are passed over, while "C:en" stops at C and gives
// German. Only "en" alone or with a suffix such as "_GB" counts, not "eng" or "english". Under
// Windows rules a set variable beats the display language.
const LanguageCase languageCases[] = {
    {.name = "Unset", .english = false},
    {.name = "LangC", .env = {{"LANG", "C"}}, .english = false},
    {.name = "LangPosix", .env = {{"LANG", "POSIX"}}, .english = false},
    {.name = "LangCUtf8", .env = {{"LANG", "C.UTF-8"}}, .english = false},
    {.name = "LangGerman", .env = {{"LANG", "de_DE.UTF-8"}}, .english = false},
    {.name = "LangAustrian", .env = {{"LANG", "de_AT@euro"}}, .english = false},
    {.name = "LangEnglish", .env = {{"LANG", "en_US.UTF-8"}}, .english = true},
    {.name = "LangEnglishBare", .env = {{"LANG", "en"}}, .english = true},
    {.name = "LangBritishModifier", .env = {{"LANG", "en_GB@euro"}}, .english = true},
    {.name = "LangNotEnglishButLike", .env = {{"LANG", "eng"}}, .english = false},
    {.name = "MessagesOverLang",
     .env = {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}},
     .english = true},
    {.name = "AllOverMessages",
     .env = {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}},
     .english = false},
    {.name = "AllEnglish", .env = {{"LANG", "C"}, {"LC_ALL", "en_US.UTF-8"}}, .english = true},
    {.name = "EmptyAllPassedOver", .env = {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, .english = true},
    {.name = "AllCOverEnglishLang", .env = {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, .english = false},
    {.name = "LanguageOverGermanLocale",
     .env = {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en"}},
     .english = true},
    {.name = "LanguageLaterEntry",
     .env = {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr::en_GB"}},
     .english = true},
    {.name = "LanguageWithoutEnglish",
     .env = {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de"}},
     .english = false},
    {.name = "LanguageStopsAtC", .env = {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "C:en"}}, .english = false},
    {.name = "LanguageNotEnglishButLike",
     .env = {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "english"}},
     .english = false},
    {.name = "EmptyLanguagePassedOver", .env = {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ""}}, .english = true},
    {.name = "LanguageIgnoredUnderC", .env = {{"LANG", "C"}, {"LANGUAGE", "en"}}, .english = false},
    {.name = "LanguageIgnoredWithoutLocale", .env = {{"LANGUAGE", "en"}}, .english = false},
    {.name = "LanguageUnderCUtf8", .env = {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en"}}, .english = true},
    {.name = "EnglishLocaleNotGenerated",
     .env = {{"LANG", "en_GB.UTF-8"}},
     .missing = {"en_GB.UTF-8"},
     .english = false},
    {.name = "LanguageNeedsTheLocale",
     .env = {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en"}},
     .missing = {"de_DE.UTF-8"},
     .english = false},
    {.name = "OtherLocaleMissing",
     .env = {{"LANG", "en_US.UTF-8"}},
     .missing = {"en_GB.UTF-8"},
     .english = true},
    {.name = "WindowsDisplayLanguage",
     .rules = fake::Rules::windows,
     .displayEnglish = true,
     .english = true},
    {.name = "WindowsDisplayLanguageGerman", .rules = fake::Rules::windows, .english = false},
    {.name = "WindowsLangOverDisplayLanguage",
     .env = {{"LANG", "de_DE.UTF-8"}},
     .rules = fake::Rules::windows,
     .displayEnglish = true,
     .english = false},
    {.name = "WindowsCOverDisplayLanguage",
     .env = {{"LC_ALL", "C"}},
     .rules = fake::Rules::windows,
     .displayEnglish = true,
     .english = false},
};

class Language : public ::testing::TestWithParam<LanguageCase> {};

// The closing lines of an empty directory tell the language.
TEST_P(Language, ChosenFromTheEnvironment) {
    const LanguageCase& c = GetParam();
    // No files are put in, so the run ends with the hint that nothing was found, which is short
    // and differs between the languages.
    fake::World w;
    w.rules = c.rules;
    w.displayEnglish = c.displayEnglish;
    w.localesMissing = c.missing;
    // Appended rather than assigned, so that entries a new World may already hold are kept.
    w.env.insert(w.env.end(), c.env.begin(), c.env.end());
    fake::Outcome o = run(w);
    // The Windows texts are written out in both languages because they differ from the posix ones
    // in more than the language: lines end in "\r\n" and the hint names the program ZWIRB in
    // capitals.
    if (c.rules == fake::Rules::windows) {
        EXPECT_EQ(afterBanner(o), c.english ? "No 7PLUS files found!\a\r\nHelp with ZWIRB -h\r\n{R}"
                                            : "Keine 7Plus-Files gefunden !\a\r\nHilfe mit ZWIRB -h\r\n{R}");
        // Without this the posix expectation below would be checked as well, and fail on the line
        // ends.
        return;
    }
    EXPECT_EQ(afterBanner(o),
              c.english ? "No 7PLUS files found!\a\nHelp with zwirb -h\n{R}" : nothingFound + "{R}");
}

// The row's name becomes the last part of the test's name, as in
// Cases/Language.ChosenFromTheEnvironment/LangC. GoogleTest wants these unique within the table
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Language, ::testing::ValuesIn(languageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EnglishCase {
    const char* name;
    fake::Rules rules;
    std::vector<std::string> args = {};
    std::vector<fake::File> files = {};
    // The keys pressed, in order; int takes both characters and codes such as keyEscCode.
    std::vector<int> keys = {};
    // Scripted ends of decoder runs. Rows that list none still expect FOO.BIN from FOO.Pxx, so
    // only a run that ends otherwise needs an entry.
    std::vector<fake::DecoderRun> decoder = {};
    std::string output;  // after the banner
    int status;
};
void PrintTo(const EnglishCase& c, std::ostream* os) { *os << c.name; }

// The report of a run that decoded just FOO. It must be defined before englishCases: both are
// filled at program start in the order of their definition, and the rows copy this text.
const std::string englishReport =
    "{L}\nZwirbelhut statistics:\n══════════════════════\nDecoded successfully:\n{H}  FOO.Pxx\n{L}\n"
    "Files that could not be decoded:\n{H}{L}\nFiles written:\n{H}  FOO.Pxx: FOO.BIN\n{L}\n";
// The leading "\n" belongs only to the first question after Esc at the prompt. Repeated questions
// come without it, which is why StopRepeatsThenN writes those out.
const std::string stopQuestion = "\n{H}\nStop Zwirbelhut [Y/N]?\a{L}";

// In StopRepeatsThenN the keys x, Enter and a second Esc each bring the stop question again, so it
// appears four times before N lets the run go on to status 0. In Outcomes the decoder's ends 2, 9
// and 11 put a set among the failed and incomplete ones, while 10 leaves C out of both lists; the
// run itself still ends with 0. An end of 12 breaks off the whole run without a report and becomes
// its status.
const EnglishCase englishCases[] = {
    {.name = "DecodeAndReport",
     .rules = fake::Rules::posix,
     .files = {p01("FOO")},
     .output = "{H}\nDecoding FOO.Pxx\n{L}" + englishReport + "{R}",
     .status = 0},
    {.name = "QuestionAnsweredY",
     .rules = fake::Rules::posix,
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {'y'},
     .output = "{H}\nDecode FOO.Pxx [Y/N/Esc]?{L}{H}\nDecoding FOO.Pxx\n{L}" + englishReport + "{R}",
     .status = 0},
    {.name = "QuestionAnsweredJ",
     .rules = fake::Rules::posix,
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {'J'},
     .output = "{H}\nDecode FOO.Pxx [Y/N/Esc]?{L}{H}\nDecoding FOO.Pxx\n{L}" + englishReport + "{R}",
     .status = 0},
    {.name = "QuestionAnsweredN",
     .rules = fake::Rules::posix,
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {'n'},
     .output =
         "{H}\nDecode FOO.Pxx [Y/N/Esc]?{L}\nOK, FOO.Pxx is left alone.\nNo 7PLUS files found!\a\nHelp with zwirb -h\n{R}",
     .status = 0},
    {.name = "ExtractQuestion",
     .rules = fake::Rules::posix,
     .args = {"/s"},
     .files = {plainFile("MAIL.TXT")},
     .keys = {'N'},
     .output =
         "{H}\nExtract from MAIL.TXT [Y/N/Esc]?{L}\nOK, MAIL.TXT is left alone.\n{H}\nNo files extracted for decoding!\n{L}{R}",
     .status = 0},
    {.name = "CorrectQuestion",
     .rules = fake::Rules::posix,
     .args = {"/m", "/c"},
     .files = {p01("FOO"), correctionFile("FOO.COR", "FOO.BIN")},
     .keys = {'Y'},
     .output = "{H}\nCorrect FOO.Pxx with FOO.COR [Y/N/Esc]?{L}{H}\nCorrecting FOO.Pxx with FOO.COR\n{L}{R}",
     .status = 0},
    {.name = "StopAnsweredY",
     .rules = fake::Rules::posix,
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {keyEscCode, 'Y'},
     .output = "{H}\nDecode FOO.Pxx [Y/N/Esc]?{L}" + stopQuestion + "\n{H}\nZwirbelhut stopped.\n{L}",
     .status = 10},
    {.name = "StopAnsweredJ",
     .rules = fake::Rules::posix,
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {keyEscCode, 'j'},
     .output = "{H}\nDecode FOO.Pxx [Y/N/Esc]?{L}" + stopQuestion + "\n{H}\nZwirbelhut stopped.\n{L}",
     .status = 10},
    {.name = "StopRepeatsThenN",
     .rules = fake::Rules::posix,
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {keyEscCode, 'x', keyEnterCode, keyEscCode, 'N'},
     .output =
         "{H}\nDecode FOO.Pxx [Y/N/Esc]?{L}" + stopQuestion + "{H}\nStop Zwirbelhut [Y/N]?\a{L}" +
         "{H}\nStop Zwirbelhut [Y/N]?\a{L}{H}\nStop Zwirbelhut [Y/N]?\a{L}\nNo 7PLUS files found!\a\nHelp with zwirb -h\n{R}",
     .status = 0},
    {.name = "Outcomes",
     .rules = fake::Rules::posix,
     .files = {p01("A"), p01("B"), p01("C"), p01("D")},
     .decoder = {outcome("A.P01", 2), outcome("B.P01", 9), outcome("C.P01", 10), outcome("D.P01", 11)},
     .output =
         "{H}\nDecoding A.Pxx\n{L}{H}\nError decoding A.Pxx\n{L}{H}\nDecoding B.Pxx\n{L}"
         "{H}\nBit 8 missing - B.Pxx cannot be decoded.\n{L}{H}\nDecoding C.Pxx\n{L}{H}\nDecoding C.Pxx aborted.\n{L}"
         "{H}\nDecoding D.Pxx\n{L}{H}\nDecoding D.Pxx did not succeed.\n{L}"
         "{L}\nZwirbelhut statistics:\n══════════════════════\nDecoded successfully:\n{H}{L}\n"
         "Files that could not be decoded:\n{H}  A.Pxx\n  B.Pxx\n  D.Pxx\n{L}\n"
         "Incomplete or damaged sets:\n{H}  A.BIN: 1 of 1 parts\n  B.BIN: 1 of 1 parts\n  D.BIN: 1 of 1 parts\n{L}\n{R}",
     .status = 0},
    {.name = "EndRun",
     .rules = fake::Rules::posix,
     .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 12)},
     .output = "{H}\nDecoding FOO.Pxx\n{L}{H}\nZwirbelhut aborted.\n{L}",
     .status = 12},
    {.name = "InvalidOption",
     .rules = fake::Rules::posix,
     .args = {"-xy", "/q"},
     .output = "{H}\nOption -x is ignored\n{L}{H}\nInvalid option!\a\n{L}",
     .status = 6},
    {.name = "NoDecoderOnWindows",
     .rules = fake::Rules::windows,
     .output = "7PLUS decoder 7PLUS.EXE not found!\a\r\n{R}",
     .status = exitNoDecoder},
    {.name = "NothingFoundOnWindows",
     .rules = fake::Rules::windows,
     .output = "No 7PLUS files found!\a\r\nHelp with ZWIRB -h\r\n{R}",
     .status = 0},
};

class English : public ::testing::TestWithParam<EnglishCase> {};

TEST_P(English, OutputAndStatus) {
    const EnglishCase& c = GetParam();
    fake::World w;
    w.rules = c.rules;
    w.args = c.args;
    w.files = c.files;
    w.keys = c.keys;
    w.decoder = c.decoder;
    // The row's name works as a switch here, so renaming that row means changing this line too.
    // The std::string makes it a comparison of text, not of pointers.
    w.decoderInPath = c.name != std::string("NoDecoderOnWindows");
    // Set for the Windows rows as well: there a set LANG decides before the display language, so
    // displayEnglish need not be touched.
    w.env.emplace_back("LANG", "en_GB.UTF-8");
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.output);
    EXPECT_EQ(o.status, c.status);
}

// Names the tests after their rows, so the names in englishCases must be unique too.
INSTANTIATE_TEST_SUITE_P(Cases, English, ::testing::ValuesIn(englishCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The banner's title is centred in its frame in English too, and the help text is English.
TEST(EnglishTexts, BannerAndHelp) {
    fake::World w;
    w.args = {"-h"};
    w.env.emplace_back("LANG", "en_US.UTF-8");
    fake::Outcome o = run(w);
    std::string rule;
    // "═" takes several bytes in UTF-8, so the line is put together by appending strings;
    // std::string(44, ...) repeats single bytes only.
    for (int i = 0; i < 44; i++) rule += "═";
    const std::string title = "Zwirbelhut - version " ZWIRB_VERSION;
    // Rounds down, so an odd blank goes to the right: a title of 25 characters gets 9 blanks on
    // the left and 10 on the right. The title must be plain ASCII, where bytes equal columns, and
    // no longer than 44, since the subtraction is unsigned.
    const std::size_t left = (44 - title.size()) / 2;
    const std::string banner = "{L}╔" + rule + "╗\n║" + std::string(left, ' ') + title +
                               std::string(44 - left - title.size(), ' ') + "║\n╚" + rule + "╝\n";
    // ASSERT ends the test on a wrong banner, as the checks below look at the text behind it.
    ASSERT_EQ(o.transcript.substr(0, banner.size()), banner);
    const std::string usage =
        "Usage: zwirb [[filename] | [/g|/s]] [/a] [/c|/d] [/k] [/m] [- 7PLUS options]\n\n";
    // Compares only the start of the help, so later help lines can change without touching this
    // test.
    EXPECT_EQ(afterBanner(o).substr(0, usage.size()), usage);
    // The line ends on both sides make this match one whole line, wherever it stands in the help.
    EXPECT_NE(afterBanner(o).find("\n/k   deletes the source files after a successful decode.\n"),
              std::string::npos);
    EXPECT_EQ(o.status, 0);
}

}  // namespace
