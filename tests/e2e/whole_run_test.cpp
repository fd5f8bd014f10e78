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

// Starts without a line break, unlike the abort question below, and ends in one. The case with
// "-x" puts it straight after the notice about the ignored option, so that option by itself leads
// to the same ending as a folder with nothing to do.
const std::string kNothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit zwirb -h\n";
// The two leading line breaks belong to the first time the question is asked. A repeat has one
// break less, hence substr(1) in the table: the input "x\nn" shows the question three times,
// because "x" and the line break are both refused before "n" is taken. What follows it is "\n"
// after an answer and "^C\n" at the end of input.
const std::string kAbortQuestion = "\n\nZwirbelhut abbrechen [J/N] ?\a";

// Copied from an inline string of the header. The header is included above, so that string is
// built before this one; the table then copies this one in turn.
const std::string kHelp = expectedHelp;

// Joins two lists for the constants and the table, keeping order and duplicates. The left list
// comes by value, so the constants that are joined stay as they are. It has to be declared above
// its first use in kDamaged.
std::vector<FileSpec> operator+(std::vector<FileSpec> a, const std::vector<FileSpec>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// As the Unix 7PLUS leaves them after a failed decode: lower-case names, LF lines.
const std::vector<FileSpec> kIntact = partSet("logbook", "LOGBOOK.DAT", 3);
// Kept in sorted order by hand: the last test of this file compares it with the directory listing
// without sorting it first.
const std::vector<std::string> kIntactNames = {"logbook.p01", "logbook.p02", "logbook.p03"};
// The type is written out on the left because a bare braced list cannot be an operand of +. The
// parts are copied from kIntact, which therefore has to be defined higher up in this file.
const std::vector<FileSpec> kDamaged =
    std::vector<FileSpec>{text("logbook.cor", correctionText("LOGBOOK.DAT")),
                          text("logbook.err", errorReportText("LOGBOOK.DAT"))} +
    kIntact;
// Names the same five files as kDamaged. A file added there has to be added here too, or the cases
// that expect the folder unchanged will fail.
const std::vector<std::string> kDamagedNames = {"logbook.cor", "logbook.err", "logbook.p01", "logbook.p02",
                                                "logbook.p03"};

// Holds the very texts of the kIntact parts, one after the other behind a few lines of ordinary
// mail. The script kExtractParts writes these same texts out again, so an extracted set equals one
// that was in the folder from the start.
const FileSpec kMail = text("mail.txt", "From DL1XYZ\nSubject: Logbuch\n\nHallo, anbei das Logbuch.\n\n" +
                                            kIntact[0].text + kIntact[1].text + kIntact[2].text);
// Beside the mail: files a scan never offers, and an old set it must not decode.
const std::vector<FileSpec> kMailDir = {
    kMail, text("archiv.zip", "PK"), text("logbook.err", errorReportText("LOGBOOK.DAT")),
    text("alt.p01", partText("LOGBOOK.DAT", 1, 3)), text(".langer-name.txt", "Hallo\n")};
// Matches kMailDir file for file. The name with the leading dot is among them, so the directory
// listing has to report hidden files as well.
const std::vector<std::string> kMailDirNames = {".langer-name.txt", "alt.p01", "archiv.zip", "logbook.err",
                                                "mail.txt"};

// The extraction writes the three parts that the mail holds.
const std::string kExtractParts = standinWrites("mail.txt", "logbook.p01", kIntact[0].text) +
                                  standinWrites("mail.txt", "logbook.p02", kIntact[1].text) +
                                  standinWrites("mail.txt", "logbook.p03", kIntact[2].text);
// The output that goes with kExtractParts, in the order of its script lines. It belongs in an
// expectation only when the extraction really runs: the case answered "n" has the script but not
// this text.
const std::string kPartsWritten = wrote("logbook.p01") + wrote("logbook.p02") + wrote("logbook.p03");
const std::string kDecodeLogbook =
    standinWrites("logbook.p01", "logbook.dat", wholeOriginal("Logbuch von DL1XYZ\n", 6000));
// Covers a call without options only. The case that passes "-f -abcdefg" spells its texts out,
// since the options show up in the line of the call.
const std::string kCorrected = msg("Korrektur von LOGBOOK.Pxx mit LOGBOOK.COR") + coder("logbook.cor");
const std::string kDecoded = msg("Decodieren von LOGBOOK.Pxx") + coder("logbook.p01");

// The same join for lists of names, used for the files left. Both overloads are needed, as the
// standard library has no + for vectors, and this one must precede the table.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// What the stand-in writes when a decode of the set ends with 0 and no script line names it.
const std::vector<std::string> kOriginal = {"logbook.dat"};
// The findings after the report: the file a decode of the set wrote, and the set as it stood
// when it could not be decoded.
const std::string kWroteLogbook = filesWritten({"LOGBOOK.Pxx: logbook.dat"});
// The count is of parts present, not of parts decoded: a failed decode leaves all three, so no
// missing numbers follow. A set with only part 2 reads "1 von 3 Teilen, es fehlen 001, 003"
// instead.
const std::string kLogbookFailed = incomplete({"LOGBOOK.DAT: 3 von 3 Teilen"});

// One row of the table. The rows use designated initialisers, which must follow the order of these
// members, so moving a member means reordering the rows. A row that left out status would silently
// expect 0.
struct WholeRun {
    std::string name;
    std::vector<std::string> args = {};
    std::vector<FileSpec> files = {};
    // A line starts with the file the decoder is called on, followed by what that call does, such
    // as "logbook.p01 exit 11" or "logbook.cor break".
    std::string script = {};               // stand-in script; {work} is filled in
    // Keys are taken in order, so "\x1bn" is Esc at the first question and "n" at the second. Left
    // empty, the first question meets the end of input and the run ends with 255.
    std::string input = {};                // standard input
    std::string path = ZWIRB_STANDIN_DIR;  // PATH of the run, "" for none holding a decoder
    // Written in German only; the expectation for the English run is derived from it.
    std::string out = {};                  // expected output after the banner; {work} and {standin} filled in
    // The status of zwirb, not of the decoder. A decoder that ends with 2, 9 or 11 on a set leaves
    // it at 0, 12 is passed on, and 100 becomes 8.
    int status;
    // The bar shows where one argument ends, which the printed line of the call with its blanks
    // cannot. An empty list means that the decoder must not be called at all.
    std::vector<std::string> calls = {};  // "ARG|ARG" per decoder call
    // Names everything expected in the folder, the files put there at the start included, in any
    // order. Left empty, the folder must end up empty.
    std::vector<std::string> left = {};   // files in the directory afterwards
};

// Expected texts are joined in the order they are printed: steps first, then the report, then the
// findings. Take the case that deletes the sources: of the five files in kDamaged, logbook.cor and
// the three parts go, which makes deleted(4), while logbook.err stays. The neighbours with similar
// names show that neither the name alone nor the set named inside a file is enough to have it
// deleted. For "/t", ages of 600 and 1200 lie on either side of the quarter hour of 900 seconds.
const WholeRun kRuns[] = {
    // ---- directories written by the Unix 7PLUS ----
    {.name = "unix_set_corrected_then_decoded",
     .files = kDamaged,
     .script = "logbook.cor exit 0\n" + kDecodeLogbook,
     .out = kCorrected + kDecoded + wrote("logbook.dat") + report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"logbook.cor", "logbook.p01"},
     .left = kDamagedNames + std::vector<std::string>{"logbook.dat"}},
    {.name = "single_part_file",
     .files = partSet("qsl", "QSL.TXT", 1, 560),
     .script = standinWrites("qsl.7pl", "qsl.txt", wholeOriginal("QSL via bureau, 73\n", 560)),
     .out = msg("Decodieren von QSL.Pxx") + coder("qsl.7pl") + wrote("qsl.txt") + report({"QSL"}, {}) +
            filesWritten({"QSL.7PL: qsl.txt"}),
     .status = 0,
     .calls = {"qsl.7pl"},
     .left = {"qsl.7pl", "qsl.txt"}},
    {.name = "options_reach_the_coder_each_as_one_argument",
     .args = {"-f", "-abcdefg", "-y"},
     .files = kDamaged,
     .out = msg("Korrektur von LOGBOOK.Pxx mit LOGBOOK.COR") + coder("logbook.cor -f -abcdefg") +
            msg("Decodieren von LOGBOOK.Pxx") + coder("logbook.p01 -f -abcdefg") + report({"LOGBOOK"}, {}) +
            kWroteLogbook,
     .status = 0,
     .calls = {"logbook.cor|-f|-abcdefg", "logbook.p01|-f|-abcdefg"},
     .left = kDamagedNames + kOriginal},
    {.name = "correct_only",
     .args = {"/c"},
     .files = kDamaged,
     .out = kCorrected,
     .status = 0,
     .calls = {"logbook.cor"},
     .left = kDamagedNames},
    {.name = "decode_only",
     .args = {"/d"},
     .files = kDamaged,
     .out = kDecoded + report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kDamagedNames + kOriginal},

    // ---- extraction ----
    {.name = "extraction_from_named_mail_file",
     .args = {"mail.txt"},
     .files = {kMail, text("alt.7pl", partText("QSL.TXT", 1, 1, 560))},
     .script = kExtractParts + kDecodeLogbook,
     .out = msg("Extrahieren von 7Plus-Files aus mail.txt") + coder("mail.txt -x") + kPartsWritten +
            kDecoded + wrote("logbook.dat") + report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"mail.txt|-x", "logbook.p01"},
     .left = {"alt.7pl", "logbook.dat", "logbook.p01", "logbook.p02", "logbook.p03", "mail.txt"}},
    {.name = "named_file_found_whatever_its_case",
     .args = {"MAIL.TXT", "-y"},
     .files = {kMail},
     .out = msg("Extrahieren von 7Plus-Files aus MAIL.TXT") + coder("mail.txt -x -y") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"mail.txt|-x|-y"},
     .left = {"mail.txt"}},
    {.name = "named_file_as_absolute_path",
     .args = {"{work}/mail.txt"},
     .files = {kMail},
     .out = msg("Extrahieren von 7Plus-Files aus {work}/mail.txt") + coder("{work}/mail.txt -x") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"{work}/mail.txt|-x"},
     .left = {"mail.txt"}},
    {.name = "named_file_nothing_recent",
     .args = {"mail.txt", "/t"},
     .files = {kMail},
     .out = msg("Extrahieren von 7Plus-Files aus mail.txt") + coder("mail.txt -x") +
            msg("Keine entprechenden Files vorhanden !"),
     .status = 0,
     .calls = {"mail.txt|-x"},
     .left = {"mail.txt"}},
    {.name = "named_file_missing",
     .args = {"fehlt.txt"},
     .out = msg("Extrahieren von 7Plus-Files aus fehlt.txt") + coder("fehlt.txt -x") + "  file not found\n" +
            ended(2) + msg("Fehler beim Extrahieren von fehlt.txt") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 202,
     .calls = {"fehlt.txt|-x"}},
    {.name = "extraction_outcome_10",
     .args = {"mail.txt"},
     .files = {kMail},
     .script = "mail.txt exit 10\n",
     .out = msg("Extrahieren von 7Plus-Files aus mail.txt") + coder("mail.txt -x") + ended(10) +
            msg("Extrahieren von mail.txt abgebrochen.") + msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"mail.txt|-x"},
     .left = {"mail.txt"}},
    {.name = "scan_g_extracts_without_asking",
     .args = {"/g"},
     .files = kMailDir,
     .script = kExtractParts,
     .out = msg("Extrahieren von 7Plus-Files aus MAIL.TXT") + coder("mail.txt -x") + kPartsWritten +
            kDecoded + report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"mail.txt|-x", "logbook.p01"},
     .left = kMailDirNames + kIntactNames + kOriginal},
    {.name = "scan_s_answered_j",
     .args = {"/s"},
     .files = kMailDir,
     .script = kExtractParts,
     .input = "j",
     .out = "\nMAIL.TXT extrahieren [J/N/Esc] ?" + msg("Extrahieren von 7Plus-Files aus MAIL.TXT") +
            coder("mail.txt -x") + kPartsWritten + kDecoded + report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"mail.txt|-x", "logbook.p01"},
     .left = kMailDirNames + kIntactNames + kOriginal},
    {.name = "scan_s_answered_n",
     .args = {"/s"},
     .files = kMailDir,
     .script = kExtractParts,
     .input = "n",
     .out = "\nMAIL.TXT extrahieren [J/N/Esc] ?\nOk, MAIL.TXT wird nicht bearbeitet.\n" +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .left = kMailDirNames},
    {.name = "scan_s_esc_then_n_ends_the_scan",
     .args = {"/s"},
     .files = kMailDir,
     .script = kExtractParts,
     .input = "\x1bn",
     .out = "\nMAIL.TXT extrahieren [J/N/Esc] ?" + kAbortQuestion + "\n" +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .left = kMailDirNames},
    {.name = "scan_s_end_of_input_at_the_question",
     .args = {"/s"},
     .files = kMailDir,
     .script = kExtractParts,
     .out = "\nMAIL.TXT extrahieren [J/N/Esc] ?^C\n",
     .status = 255,
     .left = kMailDirNames},

    // ---- clean-up ----
    {.name = "k_deletes_the_sources_of_a_decode",
     .args = {"/k"},
     .files = kDamaged +
              std::vector<FileSpec>{
                  text("logbook.pas", "program logbook;\n"),
                  text("other.cor", " go_text. OTHER.COR\n7PLUS correction: OTHER.DAT 100 001 [0]\n"),
                  text("bar.p02", partText("LOGBOOK.DAT", 2, 3)), text("logbook.txt", "Notiz\n"),
                  text("logbook-alt.p02", partText("LOGBOOK.DAT", 2, 3))},
     .script = "logbook.cor exit 0\n" + kDecodeLogbook,
     .out = kCorrected + kDecoded + wrote("logbook.dat") +
            msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report({"LOGBOOK"}, {}) +
            incomplete({"LOGBOOK.DAT: 1 von 3 Teilen, es fehlen 001, 003",
                        "LOGBOOK.DAT: 1 von 3 Teilen, es fehlen 001, 003"}) +
            kWroteLogbook + deleted(4),
     .status = 0,
     .calls = {"logbook.cor", "logbook.p01"},
     .left = {"bar.p02", "logbook-alt.p02", "logbook.dat", "logbook.err", "logbook.pas", "logbook.txt",
              "other.cor"}},
    {.name = "k_keeps_the_sources_of_a_failed_decode",
     .args = {"/k"},
     .files = kDamaged,
     .script = "logbook.p01 exit 11\n",
     .out = kCorrected + kDecoded + ended(11) + msg("Decodierung von LOGBOOK.Pxx nicht erfolgreich.") +
            msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report({}, {"LOGBOOK"}) +
            kLogbookFailed,
     .status = 0,
     .calls = {"logbook.cor", "logbook.p01"},
     .left = kDamagedNames},

    {.name = "k_with_c_deletes_nothing",
     .args = {"/c", "/k"},
     .files = kDamaged,
     .out = kCorrected + msg("Erfolgreich decodierte Quellfiles werden gelöscht."),
     .status = 0,
     .calls = {"logbook.cor"},
     .left = kDamagedNames},

    // ---- recent files only ----
    {.name = "t_decodes_only_the_last_quarter_hour",
     .args = {"/t"},
     .files = {text("recent.p01", partText("RECENT.DAT", 1, 3), 600),
               text("old.p01", partText("OLD.DAT", 1, 3), 1200), partSet("qsl", "QSL.TXT", 1, 560, 7200)[0]},
     .out = msg("Decodieren von RECENT.Pxx") + coder("recent.p01") + report({"RECENT"}, {}) +
            filesWritten({"RECENT.Pxx: recent.dat"}),
     .status = 0,
     .calls = {"recent.p01"},
     .left = {"old.p01", "qsl.7pl", "recent.dat", "recent.p01"}},
    {.name = "t_nothing_recent",
     .args = {"/t"},
     .files = {text("old.p01", partText("OLD.DAT", 1, 3), 1200)},
     .out = "Keine neu extrahierten 7Plus-Files vorhanden !\n",
     .status = 0,
     .left = {"old.p01"}},

    // ---- outcomes of the decoder ----
    {.name = "decode_outcome_2",
     .files = kIntact,
     .script = "logbook.p01 exit 2\n",
     .out = kDecoded + ended(2) + msg("Fehler beim Decodieren von LOGBOOK.Pxx") + report({}, {"LOGBOOK"}) +
            kLogbookFailed,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "decode_outcome_9",
     .files = kIntact,
     .script = "logbook.p01 exit 9\n",
     .out = kDecoded + ended(9) + msg("Bit 8 fehlt - LOGBOOK.Pxx nicht decodierbar.") +
            report({}, {"LOGBOOK"}) + kLogbookFailed,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "decode_outcome_10_listed_nowhere",
     .files = kIntact,
     .script = "logbook.p01 exit 10\n",
     .out = kDecoded + ended(10) + msg("Decodieren von LOGBOOK.Pxx abgebrochen.") + report({}, {}),
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "decode_outcome_11",
     .files = kIntact,
     .script = "logbook.p01 exit 11\n",
     .out = kDecoded + ended(11) + msg("Decodierung von LOGBOOK.Pxx nicht erfolgreich.") +
            report({}, {"LOGBOOK"}) + kLogbookFailed,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "decode_outcome_without_message",
     .files = kIntact,
     .script = "logbook.p01 exit 3\n",
     .out = kDecoded + ended(3) + report({}, {"LOGBOOK"}) + kLogbookFailed,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "decode_outcome_12_ends_the_run",
     .files = kIntact,
     .script = "logbook.p01 exit 12\n",
     .out = kDecoded + ended(12) + msg("Zwirbelhut abgebrochen."),
     .status = 12,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "correction_outcome_12_ends_the_run",
     .files = kDamaged,
     .script = "logbook.cor exit 12\n",
     .out = kCorrected + ended(12) + msg("Zwirbelhut abgebrochen."),
     .status = 12,
     .calls = {"logbook.cor"},
     .left = kDamagedNames},
    {.name = "decode_outcome_100_file_limit",
     .files = kIntact,
     .script = "logbook.p01 exit 100\n",
     .out = kDecoded + ended(100) + msg("Maximal 255 Files können bearbeitet werden !\a") +
            msg("Zwirbelhut abgebrochen."),
     .status = 8,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "correction_outcome_2",
     .files = kDamaged,
     .script = "logbook.cor exit 2\n",
     .out = kCorrected + ended(2) + msg("Fehler beim Korrigieren von LOGBOOK") + kDecoded +
            report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"logbook.cor", "logbook.p01"},
     .left = kDamagedNames + kOriginal},
    {.name = "correction_outcome_16",
     .files = kDamaged,
     .script = "logbook.cor exit 16\n",
     .out = kCorrected + ended(16) + msg("Fehler beim Korrigieren von LOGBOOK mit LOGBOOK.COR") + kDecoded +
            report({"LOGBOOK"}, {}) + kWroteLogbook,
     .status = 0,
     .calls = {"logbook.cor", "logbook.p01"},
     .left = kDamagedNames + kOriginal},

    // ---- the break key inside the decoder: the abort question ----
    {.name = "break_in_decoder_answered_j",
     .files = kIntact,
     .script = "logbook.p01 break\n",
     .input = "j",
     .out = kDecoded + "  break\n" + kAbortQuestion + "\n" + msg("Zwirbelhut beendet.") + report({}, {}),
     .status = 10,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "break_in_decoder_answered_n",
     .files = kIntact,
     .script = "logbook.p01 break\n",
     .input = "n",
     .out = kDecoded + "  break\n" + kAbortQuestion + "\n" + report({}, {"LOGBOOK"}) + kLogbookFailed,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "sigint_in_decoder_other_keys_repeat_the_question",
     .files = kIntact,
     .script = "logbook.p01 sigint\n",
     .input = "x\nn",
     .out = kDecoded + "  break\n" + kAbortQuestion + kAbortQuestion.substr(1) + kAbortQuestion.substr(1) +
            "\n" + report({}, {"LOGBOOK"}) + kLogbookFailed,
     .status = 0,
     .calls = {"logbook.p01"},
     .left = kIntactNames},
    {.name = "break_in_correction_answered_j",
     .files = kDamaged,
     .script = "logbook.cor break\n",
     .input = "j",
     .out = kCorrected + "  break\n" + kAbortQuestion + "\n" + msg("Zwirbelhut beendet.") + report({}, {}),
     .status = 10,
     .calls = {"logbook.cor"},
     .left = kDamagedNames},
    {.name = "break_in_decoder_end_of_input",
     .files = kIntact,
     .script = "logbook.p01 break\n",
     .out = kDecoded + "  break\n" + kAbortQuestion + "^C\n",
     .status = 255,
     .calls = {"logbook.p01"},
     .left = kIntactNames},

    // ---- ends before any work ----
    {.name = "nothing_to_do",
     .files = {text("notes.txt", "73\n")},
     .out = kNothingFound,
     .status = 0,
     .left = {"notes.txt"}},
    {.name = "x_option_ignored",
     .args = {"-x"},
     .out = msg("Option -x wird ignoriert") + kNothingFound,
     .status = 0},
    {.name = "help", .args = {"-h"}, .files = kIntact, .out = kHelp, .status = 0, .left = kIntactNames},
    {.name = "help_long", .args = {"--help"}, .out = kHelp, .status = 0},
    // The licence and the decoder a run here would start, or that there is none; nothing else.
    {.name = "version",
     .args = {"--version"},
     .files = kIntact,
     .out = "Lizenz: MIT\n7PLUS-Decoder: {standin}/7plus\n",
     .status = 0,
     .left = kIntactNames},
    {.name = "version_without_a_decoder",
     .args = {"--version"},
     .files = kIntact,
     .path = "",
     .out =
         "Lizenz: MIT\n7PLUS-Decoder: keiner gefunden, 7plus liegt weder im aktuellen Verzeichnis noch auf PATH.\n",
     .status = 0,
     .left = kIntactNames},
    {.name = "invalid_option",
     .args = {"/az"},
     .files = kIntact,
     .out = msg("Ungültige Option !\a"),
     .status = 6,
     .left = kIntactNames},
};

// Names a case by its name alone in test listings.
void PrintTo(const WholeRun& c, std::ostream* os) { *os << c.name; }

// Empty on purpose of design: a run shares nothing with another, since checkWholeRun makes its own
// folder each time.
class WholeRunTest : public ::testing::TestWithParam<WholeRun> {};
// Declared ahead because the test body comes first. The checks sit in a function of their own,
// returning void as the ASSERT macros require, so that a failed ASSERT leaves only the current
// language and the loop goes on to the next.
void checkWholeRun(const WholeRun& c, bool english);

// Each run in German, then again in English (under a locale the tests make), its texts the
// English of po/en.po.
TEST_P(WholeRunTest, OutputStatusCallsAndFilesLeft) {
    const WholeRun& c = GetParam();
    // German goes first and needs no locale, so its results stand even where the English one
    // cannot be made.
    for (bool english : {false, true}) {
        // A locale that cannot be made counts as a failure, not as a skipped test; otherwise the
        // English half could go unchecked unnoticed.
        if (english && localeDir().empty()) {
            ADD_FAILURE() << "localedef could not make en_US.UTF-8 (Debian package locales)";
            break;
        }
        // Both languages fail at the same source lines, so the trace tells them apart. It lasts to
        // the end of this pass of the loop.
        SCOPED_TRACE(english ? "in English" : "in German");
        checkWholeRun(c, english);
    }
}

// Sets up a fresh folder, fills the placeholders of the case, runs zwirb once and compares
// everything the case names. Apart from the timeout, the checks are EXPECTs, so one run reports
// all its differences together.
void checkWholeRun(const WholeRun& c, bool english) {
    Sandbox box;
    for (const FileSpec& file : c.files) box.put(file);
    // The work folder is known only once the sandbox exists, so the table holds "{work}" in its
    // place. The argument "{work}/mail.txt" and the expected call "{work}/mail.txt|-x" are filled
    // from the same list and so agree.
    const std::vector<std::pair<std::string, std::string>> keys = {{"work", box.work},
                                                                   {"standin", ZWIRB_STANDIN_DIR}};
    RunSetup run;
    for (const std::string& arg : c.args) run.args.push_back(fill(arg, keys));
    run.path = c.path;
    run.script = fill(c.script, keys);
    // Passed on as it stands, without filling, since it holds bare key strokes.
    run.input = c.input;
    // LOCPATH tells glibc where to look for compiled locales, so en_US.UTF-8 need not be installed
    // on the system. The German run adds nothing to the environment.
    if (english) run.extraEnv = {"LANG=en_US.UTF-8", "LOCPATH=" + localeDir()};

    const Result result = runPiped(box, run);
    // Ends the check here, because the status, calls and files of a run that was cut off say
    // nothing. The output so far is printed to show where it hung.
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    // Filled before it is translated, so the translation works on the text with the real paths in
    // it.
    const std::string expected = fill(c.out, keys);
    // It is the expectation that gets translated, not the output, so the program's English is
    // compared to the character as well.
    EXPECT_EQ(rest, english ? scenario::inEnglish(expected, fake::Rules::posix) : expected);
    EXPECT_EQ(result.status, c.status);
    // Holds for every case of the table, those with a status other than 0 included: messages such
    // as the one for an invalid option belong on standard output.
    EXPECT_EQ(result.err, "");
    std::vector<std::string> calls;
    for (const std::string& call : c.calls) calls.push_back(fill(call, keys));
    // Compares number, order and arguments of the calls. A correction must therefore come before
    // the decode of its set.
    EXPECT_EQ(box.decoderCalls(), calls);
    std::vector<std::string> left = c.left;
    // Joined lists are not in order: kDamagedNames + kOriginal ends in "logbook.dat", which
    // belongs between "logbook.cor" and "logbook.err". The case is const, hence the copy.
    std::sort(left.begin(), left.end());
    // An exact match, so a temporary file left behind fails the case just as a lost one does.
    EXPECT_EQ(box.names(), left);
}

// The case names become part of the test names. GoogleTest wants them unique and made of letters,
// digits and underscores only, which a new row has to respect.
INSTANTIATE_TEST_SUITE_P(Runs, WholeRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return info.param.name; });

// A full standard output is a fatal error: the report on standard error, the error number as
// status, and nothing after it, not even the decoder.
TEST(FatalEnd, FullStandardOutput) {
    Sandbox box;
    // A complete set that would normally be decoded, so the empty list of calls further down shows
    // that the run stopped early.
    for (const FileSpec& file : kIntact) box.put(file);
    RunSetup run;
    // A decoder is on hand here, so its absence cannot be the reason that none is called.
    run.path = ZWIRB_STANDIN_DIR;
    run.stdoutToFull = true;
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut);
    // 28 is ENOSPC on Linux, the error of a write to a full device; the message has it with three
    // digits, as 028.
    EXPECT_EQ(result.status, 28);
    // One line: "Runtime error 028 at PLACE." with a PLACE of its own choosing.
    const std::string head = "Runtime error 028 at ";
    // The start is compared first, and the length must leave at least one character for PLACE
    // between the 21 characters of the head and the closing ".\n", so 24 in all. These two
    // conditions also keep size() - 2 from wrapping round on a short text. The last condition
    // allows a line break only at the very end, which makes it one line.
    EXPECT_TRUE(result.err.rfind(head, 0) == 0 && result.err.size() > head.size() + 2 &&
                result.err.compare(result.err.size() - 2, 2, ".\n") == 0 &&
                result.err.find('\n') == result.err.size() - 1)
        << result.err;
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{});
    // Nothing may have been written or removed by the time the run gives up.
    EXPECT_EQ(box.names(), kIntactNames);
}

}  // namespace
}  // namespace e2e
