// Whole runs of the built zwirb on pipes: one table of directories, command lines, decoder
// scripts and keys, each checked for the exact output after the banner, the exit status, the
// decoder's calls and the files left. Off a terminal no escape code may appear, so the
// expected texts hold none; end of input at a question ends like the break key.

#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"
#include "tests/e2e/language.h"
#include "tests/expected_help.h"
#include "tests/scenario/english.h"

namespace e2e {
namespace {


const std::string kNothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit zwirb -h\n";
const std::string kAbortQuestion = "\n\nZwirbelhut abbrechen [J/N] ?\a";

const std::string kHelp = expectedHelp;

std::vector<FileSpec> operator+(std::vector<FileSpec> a, const std::vector<FileSpec>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// As the Unix 7PLUS leaves them after a failed decode: lower-case names, LF lines.
const std::vector<FileSpec> kIntact = partSet("logbook", "LOGBOOK.DAT", 3);
const std::vector<std::string> kIntactNames = {"logbook.p01", "logbook.p02", "logbook.p03"};
const std::vector<FileSpec> kDamaged =
    std::vector<FileSpec>{text("logbook.cor", correctionText("LOGBOOK.DAT")),
                          text("logbook.err", errorReportText("LOGBOOK.DAT"))} +
    kIntact;
const std::vector<std::string> kDamagedNames = {"logbook.cor", "logbook.err", "logbook.p01",
                                                "logbook.p02", "logbook.p03"};

const FileSpec kMail = text("mail.txt", "From DL1XYZ\nSubject: Logbuch\n\nHallo, anbei das Logbuch.\n\n" +
                                            kIntact[0].text + kIntact[1].text + kIntact[2].text);
// Beside the mail: files a scan never offers, and an old set it must not decode.
const std::vector<FileSpec> kMailDir = {
    kMail, text("archiv.zip", "PK"), text("logbook.err", errorReportText("LOGBOOK.DAT")),
    text("alt.p01", partText("LOGBOOK.DAT", 1, 3)), text(".langer-name.txt", "Hallo\n")};
const std::vector<std::string> kMailDirNames = {".langer-name.txt", "alt.p01", "archiv.zip",
                                                "logbook.err", "mail.txt"};

// The extraction writes the three parts that the mail holds.
const std::string kExtractParts = standinWrites("mail.txt", "logbook.p01", kIntact[0].text) +
                                  standinWrites("mail.txt", "logbook.p02", kIntact[1].text) +
                                  standinWrites("mail.txt", "logbook.p03", kIntact[2].text);
const std::string kPartsWritten = wrote("logbook.p01") + wrote("logbook.p02") + wrote("logbook.p03");
const std::string kDecodeLogbook = "logbook.p01 write logbook.dat Logbuch von DL1XYZ\n";
const std::string kCorrected = msg("Korrektur von LOGBOOK.Pxx mit LOGBOOK.COR") + coder("logbook.cor");
const std::string kDecoded = msg("Decodieren von LOGBOOK.Pxx") + coder("logbook.p01");

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// What the stand-in writes when a decode of the set ends with 0 and no script line names it.
const std::vector<std::string> kOriginal = {"logbook.dat"};

struct WholeRun {
    std::string name;
    std::vector<std::string> args;
    std::vector<FileSpec> files;
    std::string script;  // stand-in script; {work} is filled in
    std::string input;   // standard input
    std::string out;     // expected output after the banner
    int status;
    std::vector<std::string> calls;  // "ARG|ARG" per decoder call
    std::vector<std::string> left;   // files in the directory afterwards
};

const WholeRun kRuns[] = {
    // ---- directories written by the Unix 7PLUS ----
    {"unix_set_corrected_then_decoded", {}, kDamaged, "logbook.cor exit 0\n" + kDecodeLogbook, "",
     kCorrected + kDecoded + wrote("logbook.dat") + report({"LOGBOOK"}, {}), 0,
     {"logbook.cor", "logbook.p01"}, kDamagedNames + std::vector<std::string>{"logbook.dat"}},
    {"single_part_file", {}, partSet("qsl", "QSL.TXT", 1, 560),
     "qsl.7pl write qsl.txt QSL via bureau, 73\n", "",
     msg("Decodieren von QSL.Pxx") + coder("qsl.7pl") + wrote("qsl.txt") + report({"QSL"}, {}), 0,
     {"qsl.7pl"}, {"qsl.7pl", "qsl.txt"}},
    {"options_reach_the_coder_each_as_one_argument", {"-f", "-abcdefg", "-y"}, kDamaged, "", "",
     msg("Korrektur von LOGBOOK.Pxx mit LOGBOOK.COR") + coder("logbook.cor -f -abcdefg") +
         msg("Decodieren von LOGBOOK.Pxx") + coder("logbook.p01 -f -abcdefg") +
         report({"LOGBOOK"}, {}),
     0, {"logbook.cor|-f|-abcdefg", "logbook.p01|-f|-abcdefg"}, kDamagedNames + kOriginal},
    {"correct_only", {"/c"}, kDamaged, "", "", kCorrected, 0, {"logbook.cor"}, kDamagedNames},
    {"decode_only", {"/d"}, kDamaged, "", "", kDecoded + report({"LOGBOOK"}, {}), 0,
     {"logbook.p01"}, kDamagedNames + kOriginal},

    // ---- extraction ----
    {"extraction_from_named_mail_file", {"mail.txt"},
     {kMail, text("alt.7pl", partText("QSL.TXT", 1, 1, 560))}, kExtractParts + kDecodeLogbook, "",
     msg("Extrahieren von 7Plus-Files aus mail.txt") + coder("mail.txt -x") + kPartsWritten +
         kDecoded + wrote("logbook.dat") + report({"LOGBOOK"}, {}),
     0, {"mail.txt|-x", "logbook.p01"},
     {"alt.7pl", "logbook.dat", "logbook.p01", "logbook.p02", "logbook.p03", "mail.txt"}},
    {"named_file_found_whatever_its_case", {"MAIL.TXT", "-y"}, {kMail}, "", "",
     msg("Extrahieren von 7Plus-Files aus MAIL.TXT") + coder("mail.txt -x -y") +
         msg("Keine Files zum Decodieren extrahiert !"),
     0, {"mail.txt|-x|-y"}, {"mail.txt"}},
    {"named_file_as_absolute_path", {"{work}/mail.txt"}, {kMail}, "", "",
     msg("Extrahieren von 7Plus-Files aus {work}/mail.txt") + coder("{work}/mail.txt -x") +
         msg("Keine Files zum Decodieren extrahiert !"),
     0, {"{work}/mail.txt|-x"}, {"mail.txt"}},
    {"named_file_nothing_recent", {"mail.txt", "/t"}, {kMail}, "", "",
     msg("Extrahieren von 7Plus-Files aus mail.txt") + coder("mail.txt -x") +
         msg("Keine entprechenden Files vorhanden !"),
     0, {"mail.txt|-x"}, {"mail.txt"}},
    {"named_file_missing", {"fehlt.txt"}, {}, "", "",
     msg("Extrahieren von 7Plus-Files aus fehlt.txt") + coder("fehlt.txt -x") +
         "  file not found\n" + ended(2) + msg("Fehler beim Extrahieren von fehlt.txt") +
         msg("Keine Files zum Decodieren extrahiert !"),
     0, {"fehlt.txt|-x"}, {}},
    {"extraction_outcome_10", {"mail.txt"}, {kMail}, "mail.txt exit 10\n", "",
     msg("Extrahieren von 7Plus-Files aus mail.txt") + coder("mail.txt -x") + ended(10) +
         msg("Extrahieren von mail.txt abgebrochen.") +
         msg("Keine Files zum Decodieren extrahiert !"),
     0, {"mail.txt|-x"}, {"mail.txt"}},
    {"scan_g_extracts_without_asking", {"/g"}, kMailDir, kExtractParts, "",
     msg("Extrahieren von 7Plus-Files aus MAIL.TXT") + coder("mail.txt -x") + kPartsWritten +
         kDecoded + report({"LOGBOOK"}, {}),
     0, {"mail.txt|-x", "logbook.p01"}, kMailDirNames + kIntactNames + kOriginal},
    {"scan_s_answered_j", {"/s"}, kMailDir, kExtractParts, "j",
     "\nMAIL.TXT extrahieren [J/N/Esc] ?" + msg("Extrahieren von 7Plus-Files aus MAIL.TXT") +
         coder("mail.txt -x") + kPartsWritten + kDecoded + report({"LOGBOOK"}, {}),
     0, {"mail.txt|-x", "logbook.p01"}, kMailDirNames + kIntactNames + kOriginal},
    {"scan_s_answered_n", {"/s"}, kMailDir, kExtractParts, "n",
     "\nMAIL.TXT extrahieren [J/N/Esc] ?\nOk, MAIL.TXT wird nicht bearbeitet.\n" +
         msg("Keine Files zum Decodieren extrahiert !"),
     0, {}, kMailDirNames},
    {"scan_s_esc_then_n_ends_the_scan", {"/s"}, kMailDir, kExtractParts, "\x1bn",
     "\nMAIL.TXT extrahieren [J/N/Esc] ?" + kAbortQuestion + "\n" +
         msg("Keine Files zum Decodieren extrahiert !"),
     0, {}, kMailDirNames},
    {"scan_s_end_of_input_at_the_question", {"/s"}, kMailDir, kExtractParts, "",
     "\nMAIL.TXT extrahieren [J/N/Esc] ?^C\n", 255, {}, kMailDirNames},

    // ---- clean-up ----
    {"k_deletes_the_sources_of_a_decode",
     {"/k"},
     kDamaged + std::vector<FileSpec>{
                    text("logbook.pas", "program logbook;\n"),
                    text("other.cor", " go_text. OTHER.COR\n7PLUS correction: OTHER.DAT 100 001 [0]\n"),
                    text("bar.p02", partText("LOGBOOK.DAT", 2, 3)), text("logbook.txt", "Notiz\n"),
                    text("logbook-alt.p02", partText("LOGBOOK.DAT", 2, 3))},
     "logbook.cor exit 0\n" + kDecodeLogbook, "",
     kCorrected + kDecoded + wrote("logbook.dat") +
         msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report({"LOGBOOK"}, {}),
     0, {"logbook.cor", "logbook.p01"},
     {"bar.p02", "logbook-alt.p02", "logbook.dat", "logbook.err", "logbook.pas", "logbook.txt",
      "other.cor"}},
    {"k_keeps_the_sources_of_a_failed_decode", {"/k"}, kDamaged, "logbook.p01 exit 11\n", "",
     kCorrected + kDecoded + ended(11) + msg("Decodierung von LOGBOOK.Pxx nicht erfolgreich.") +
         msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report({}, {"LOGBOOK"}),
     0, {"logbook.cor", "logbook.p01"}, kDamagedNames},

    {"k_with_c_deletes_nothing", {"/c", "/k"}, kDamaged, "", "",
     kCorrected + msg("Erfolgreich decodierte Quellfiles werden gelöscht."), 0, {"logbook.cor"},
     kDamagedNames},

    // ---- recent files only ----
    {"t_decodes_only_the_last_quarter_hour", {"/t"},
     {text("recent.p01", partText("RECENT.DAT", 1, 3), 600),
      text("old.p01", partText("OLD.DAT", 1, 3), 1200), partSet("qsl", "QSL.TXT", 1, 560, 7200)[0]},
     "", "", msg("Decodieren von RECENT.Pxx") + coder("recent.p01") + report({"RECENT"}, {}), 0,
     {"recent.p01"}, {"old.p01", "qsl.7pl", "recent.dat", "recent.p01"}},
    {"t_nothing_recent", {"/t"}, {text("old.p01", partText("OLD.DAT", 1, 3), 1200)}, "", "",
     "Keine neu extrahierten 7Plus-Files vorhanden !\n", 0, {}, {"old.p01"}},

    // ---- outcomes of the decoder ----
    {"decode_outcome_2", {}, kIntact, "logbook.p01 exit 2\n", "",
     kDecoded + ended(2) + msg("Fehler beim Decodieren von LOGBOOK.Pxx") + report({}, {"LOGBOOK"}),
     0, {"logbook.p01"}, kIntactNames},
    {"decode_outcome_9", {}, kIntact, "logbook.p01 exit 9\n", "",
     kDecoded + ended(9) + msg("Bit 8 fehlt - LOGBOOK.Pxx nicht decodierbar.") +
         report({}, {"LOGBOOK"}),
     0, {"logbook.p01"}, kIntactNames},
    {"decode_outcome_10_listed_nowhere", {}, kIntact, "logbook.p01 exit 10\n", "",
     kDecoded + ended(10) + msg("Decodieren von LOGBOOK.Pxx abgebrochen.") + report({}, {}), 0,
     {"logbook.p01"}, kIntactNames},
    {"decode_outcome_11", {}, kIntact, "logbook.p01 exit 11\n", "",
     kDecoded + ended(11) + msg("Decodierung von LOGBOOK.Pxx nicht erfolgreich.") +
         report({}, {"LOGBOOK"}),
     0, {"logbook.p01"}, kIntactNames},
    {"decode_outcome_without_message", {}, kIntact, "logbook.p01 exit 3\n", "",
     kDecoded + ended(3) + report({}, {"LOGBOOK"}), 0, {"logbook.p01"}, kIntactNames},
    {"decode_outcome_12_ends_the_run", {}, kIntact, "logbook.p01 exit 12\n", "",
     kDecoded + ended(12) + msg("Zwirbelhut abgebrochen."), 12, {"logbook.p01"}, kIntactNames},
    {"correction_outcome_12_ends_the_run", {}, kDamaged, "logbook.cor exit 12\n", "",
     kCorrected + ended(12) + msg("Zwirbelhut abgebrochen."), 12, {"logbook.cor"}, kDamagedNames},
    {"decode_outcome_100_file_limit", {}, kIntact, "logbook.p01 exit 100\n", "",
     kDecoded + ended(100) + msg("Maximal 255 Files können bearbeitet werden !\a") +
         msg("Zwirbelhut abgebrochen."),
     8, {"logbook.p01"}, kIntactNames},
    {"correction_outcome_2", {}, kDamaged, "logbook.cor exit 2\n", "",
     kCorrected + ended(2) + msg("Fehler beim Korrigieren von LOGBOOK") + kDecoded +
         report({"LOGBOOK"}, {}),
     0, {"logbook.cor", "logbook.p01"}, kDamagedNames + kOriginal},
    {"correction_outcome_16", {}, kDamaged, "logbook.cor exit 16\n", "",
     kCorrected + ended(16) + msg("Fehler beim Korrigieren von LOGBOOK mit LOGBOOK.COR") + kDecoded +
         report({"LOGBOOK"}, {}),
     0, {"logbook.cor", "logbook.p01"}, kDamagedNames + kOriginal},

    // ---- the break key inside the decoder: the abort question ----
    {"break_in_decoder_answered_j", {}, kIntact, "logbook.p01 break\n", "j",
     kDecoded + "  break\n" + kAbortQuestion + "\n" + msg("Zwirbelhut beendet.") + report({}, {}), 10,
     {"logbook.p01"}, kIntactNames},
    {"break_in_decoder_answered_n", {}, kIntact, "logbook.p01 break\n", "n",
     kDecoded + "  break\n" + kAbortQuestion + "\n" + report({}, {"LOGBOOK"}), 0, {"logbook.p01"},
     kIntactNames},
    {"sigint_in_decoder_other_keys_repeat_the_question", {}, kIntact, "logbook.p01 sigint\n", "x\nn",
     kDecoded + "  break\n" + kAbortQuestion + kAbortQuestion.substr(1) + kAbortQuestion.substr(1) +
         "\n" + report({}, {"LOGBOOK"}),
     0, {"logbook.p01"}, kIntactNames},
    {"break_in_correction_answered_j", {}, kDamaged, "logbook.cor break\n", "j",
     kCorrected + "  break\n" + kAbortQuestion + "\n" + msg("Zwirbelhut beendet.") + report({}, {}),
     10, {"logbook.cor"}, kDamagedNames},
    {"break_in_decoder_end_of_input", {}, kIntact, "logbook.p01 break\n", "",
     kDecoded + "  break\n" + kAbortQuestion + "^C\n", 255, {"logbook.p01"}, kIntactNames},

    // ---- ends before any work ----
    {"nothing_to_do", {}, {text("notes.txt", "73\n")}, "", "", kNothingFound, 0, {}, {"notes.txt"}},
    {"x_option_ignored", {"-x"}, {}, "", "", msg("Option -x wird ignoriert") + kNothingFound, 0, {}, {}},
    {"help", {"-h"}, kIntact, "", "", kHelp, 0, {}, kIntactNames},
    {"help_long", {"--help"}, {}, "", "", kHelp, 0, {}, {}},
    {"version", {"--version"}, kIntact, "", "", "", 0, {}, kIntactNames},
    {"invalid_option", {"/az"}, kIntact, "", "", msg("Ungültige Option !\a"), 6, {}, kIntactNames},
};

// Names a case by its name alone in test listings.
void PrintTo(const WholeRun& c, std::ostream* os) { *os << c.name; }

class WholeRunTest : public ::testing::TestWithParam<WholeRun> {};
void checkWholeRun(const WholeRun& c, bool english);

// Each run in German, then again in English (under a locale the tests make), its texts the
// English of po/en.po.
TEST_P(WholeRunTest, OutputStatusCallsAndFilesLeft) {
    const WholeRun& c = GetParam();
    for (bool english : {false, true}) {
        if (english && localeDir().empty()) {
            ADD_FAILURE() << "localedef could not make en_US.UTF-8 (Debian package locales)";
            break;
        }
        SCOPED_TRACE(english ? "in English" : "in German");
        checkWholeRun(c, english);
    }
}

void checkWholeRun(const WholeRun& c, bool english) {
    Sandbox box;
    for (const FileSpec& file : c.files) box.put(file);
    const std::vector<std::pair<std::string, std::string>> keys = {{"work", box.work}};
    RunSetup run;
    for (const std::string& arg : c.args) run.args.push_back(fill(arg, keys));
    run.path = ZWIRB_STANDIN_DIR;
    run.script = fill(c.script, keys);
    run.input = c.input;
    if (english) run.extraEnv = {"LANG=en_US.UTF-8", "LOCPATH=" + localeDir()};

    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    const std::string expected = fill(c.out, keys);
    EXPECT_EQ(rest, english ? scenario::inEnglish(expected, fake::Rules::posix) : expected);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> calls;
    for (const std::string& call : c.calls) calls.push_back(fill(call, keys));
    EXPECT_EQ(box.decoderCalls(), calls);
    std::vector<std::string> left = c.left;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(box.names(), left);
}

INSTANTIATE_TEST_SUITE_P(Runs, WholeRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return info.param.name; });

// A full standard output is a fatal error: the report on standard error, the error number as
// status, and nothing after it, not even the decoder.
TEST(FatalEnd, FullStandardOutput) {
    Sandbox box;
    for (const FileSpec& file : kIntact) box.put(file);
    RunSetup run;
    run.path = ZWIRB_STANDIN_DIR;
    run.stdoutToFull = true;
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 28);
    // One line: "Runtime error 028 at PLACE." with a PLACE of its own choosing.
    const std::string head = "Runtime error 028 at ";
    EXPECT_TRUE(result.err.rfind(head, 0) == 0 && result.err.size() > head.size() + 2 &&
                result.err.compare(result.err.size() - 2, 2, ".\n") == 0 &&
                result.err.find('\n') == result.err.size() - 1)
        << result.err;
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{});
    EXPECT_EQ(box.names(), kIntactNames);
}

}  // namespace
}  // namespace e2e
