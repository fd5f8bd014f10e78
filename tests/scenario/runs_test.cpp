// Whole runs over a fake directory: the order of the phases, the closing messages, decoding,
// outcomes, questions, the file limit, the break key and the fatal ends.

#include <gtest/gtest.h>

#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

const RunCase runCases[] = {
    // Start-up and the closing messages.
    {"NothingToDo", {}, {plainFile("README.TXT")}, {}, {}, nothingFound + "{R}", 0, {}},
    {"CorrectOnlyAndDecodeOnly", {"/c", "/d"}, {p01("FOO")}, {}, {}, nothingFound + "{R}", 0, {}},
    {"RecentOnlyNothingNew", {"/t"}, {p01("FOO")}, {}, {},
     "Keine neu extrahierten 7Plus-Files vorhanden !\n{R}", 0, {}},
    {"SourceGaveNothing", {"MAIL.TXT"}, {plainFile("MAIL.TXT")}, {}, {},
     msg("Extrahieren von 7Plus-Files aus MAIL.TXT") + msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     0, {"MAIL.TXT -x"}},
    {"SourceAndRecentGaveNothing", {"/t", "MAIL.TXT"}, {plainFile("MAIL.TXT")}, {}, {},
     msg("Extrahieren von 7Plus-Files aus MAIL.TXT") + msg("Keine entprechenden Files vorhanden !") + "{R}",
     0, {"MAIL.TXT -x"}},
    {"MissingSourceReachesDecoder", {"NONE.TXT"}, {}, {}, {outcome("NONE.TXT", 2)},
     msg("Extrahieren von 7Plus-Files aus NONE.TXT") + msg("Fehler beim Extrahieren von NONE.TXT") +
         msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     0, {"NONE.TXT -x"}},
    {"DeleteWithoutWork", {"/k"}, {}, {}, {}, nothingFound + "{R}", 0, {}},
    {"CorrectOnlyWithDelete", {"/c", "/k"}, {p01("FOO"), correctionFile("FOO.COR", "FOO.BIN")}, {}, {},
     msg("Korrektur von FOO.Pxx mit FOO.COR") + msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + "{R}",
     0, {"FOO.COR"}},
    {"CorrectOnlyNoReport", {"/c"}, {p01("FOO"), correctionFile("FOO.COR", "FOO.BIN")}, {}, {},
     msg("Korrektur von FOO.Pxx mit FOO.COR") + "{R}", 0, {"FOO.COR"}},
    {"OptionsPassedAsWords", {"-y", "-k"}, {p01("FOO")}, {}, {},
     decoding("FOO") + report("FOO", "") + "{R}", 0, {"FOO.P01 -y -k"}},

    // Decoding: what qualifies, and the log.
    {"SetDecodedOnceByFirstPart", {}, {p01("FOO"), partFile("FOO.P02", "FOO.BIN"), partFile("FOO.P03", "FOO.BIN")},
     {}, {}, decoding("FOO") + report("FOO", "") + "{R}", 0, {"FOO.P01"}},
    {"SingleAndSetSameBase", {}, {partFile("FOO.7PL", "FOO.TXT"), p01("FOO")}, {}, {outcome("FOO.P01", 2)},
     decoding("FOO") + decoding("FOO") + msg("Fehler beim Decodieren von FOO.Pxx") + report("FOO", "FOO") + "{R}",
     0, {"FOO.7PL", "FOO.P01"}},
    {"ShortExtensionsDoNotQualify", {}, {plainFile("FOO.P1"), plainFile("FOO.7P"), plainFile("FOO"), plainFile("FOO.P02")},
     {}, {}, nothingFound + "{R}", 0, {}},

    // Outcomes of a decode.
    {"Outcome2", {}, {p01("FOO")}, {}, {outcome("FOO.P01", 2)},
     decoding("FOO") + msg("Fehler beim Decodieren von FOO.Pxx") + report("", "FOO") + "{R}", 0, {"FOO.P01"}},
    {"Outcome9", {}, {p01("FOO")}, {}, {outcome("FOO.P01", 9)},
     decoding("FOO") + msg("Bit 8 fehlt - FOO.Pxx nicht decodierbar.") + report("", "FOO") + "{R}", 0, {"FOO.P01"}},
    {"Outcome10IsInNeitherList", {}, {p01("FOO")}, {}, {outcome("FOO.P01", 10)},
     decoding("FOO") + msg("Decodieren von FOO.Pxx abgebrochen.") + report("", "") + "{R}", 0, {"FOO.P01"}},
    {"Outcome11", {}, {p01("FOO")}, {}, {outcome("FOO.P01", 11)},
     decoding("FOO") + msg("Decodierung von FOO.Pxx nicht erfolgreich.") + report("", "FOO") + "{R}", 0, {"FOO.P01"}},
    {"SilentOutcomes", {}, {p01("A"), p01("B"), p01("C"), p01("D")}, {},
     {outcome("A.P01", 1), outcome("B.P01", 16), outcome("C.P01", 257), outcome("D.P01", 512)},
     decoding("A") + decoding("B") + decoding("C") + decoding("D") + report("", "A B C D") + "{R}", 0,
     {"A.P01", "B.P01", "C.P01", "D.P01"}},
    {"Outcome12EndsWithoutReport", {}, {p01("FOO"), p01("BAR")}, {}, {outcome("FOO.P01", 12)},
     decoding("FOO") + msg("Zwirbelhut abgebrochen."), 12, {"FOO.P01"}},
    {"Outcome100FromDecoder", {}, {p01("FOO")}, {}, {outcome("FOO.P01", 100)},
     decoding("FOO") + msg("Maximal 255 Files können bearbeitet werden !\a") + msg("Zwirbelhut abgebrochen."), 8,
     {"FOO.P01"}},
    {"BreakInDecoderGoOn", {}, {p01("FOO"), p01("BAR")}, {'n'}, {outcome("FOO.P01", 256)},
     decoding("FOO") + abortQuestion + "\n" + decoding("BAR") + report("BAR", "FOO") + "{R}", 0,
     {"FOO.P01", "BAR.P01"}},
    {"BreakInDecoderStop", {}, {p01("BAR"), p01("FOO")}, {'J'}, {outcome("FOO.P01", 256)},
     decoding("BAR") + decoding("FOO") + abortQuestion + "\n" + msg("Zwirbelhut beendet.") + report("BAR", ""), 10,
     {"BAR.P01", "FOO.P01"}},
    {"AbortQuestionRepeats", {}, {p01("FOO")}, {'x', keyEnterCode, 'Y', 'n'}, {outcome("FOO.P01", 256)},
     decoding("FOO") + abortQuestion + prompt("Zwirbelhut abbrechen [J/N] ?\a") + prompt("Zwirbelhut abbrechen [J/N] ?\a") +
         prompt("Zwirbelhut abbrechen [J/N] ?\a") + "\n" + report("", "FOO") + "{R}",
     0, {"FOO.P01"}, {}, "in English Y answers the abort question: the English table asks it"},
    {"DecoderStartFails", {}, {p01("FOO")}, {}, {[] { fake::DecoderRun r; r.arg = "FOO.P01"; r.startError = 8; return r; }()},
     decoding("FOO") + msg("Fehler beim Aufruf von 7PLUS"), 1, {"FOO.P01"}},

    // Questions before each decode ("/m").
    {"ConfirmYes", {"/m"}, {p01("FOO")}, {'j'}, {},
     question("FOO.Pxx", "decodieren") + decoding("FOO") + report("FOO", "") + "{R}", 0, {"FOO.P01"}},
    {"ConfirmNoAndEnter", {"/m"}, {p01("FOO"), p01("BAR")}, {'n', keyEnterCode}, {},
     question("FOO.Pxx", "decodieren") + declined("FOO.Pxx") + question("BAR.Pxx", "decodieren") + declined("BAR.Pxx") +
         nothingFound + "{R}",
     0, {}},
    {"ConfirmRepeatsForOtherKeys", {"/m"}, {p01("FOO")}, {'A', ' ', 3, F1, 'y'}, {},
     question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") +
         question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") +
         decoding("FOO") + report("FOO", "") + "{R}",
     0, {"FOO.P01"}},
    {"EscThenNSkipsOnlyThatFile", {"/m"}, {p01("FOO"), p01("BAR")}, {keyEscCode, 'N', 'J'}, {},
     question("FOO.Pxx", "decodieren") + abortQuestion + "\n" + question("BAR.Pxx", "decodieren") +
         decoding("BAR") + report("BAR", "") + "{R}",
     0, {"BAR.P01"}},
    // The file decoded before the Esc keeps its status and is still reported as decoded.
    {"EscThenJKeepsEarlierDecode", {"/m"}, {p01("BAR"), p01("FOO")}, {'J', keyEscCode, 'J'}, {},
     question("BAR.Pxx", "decodieren") + decoding("BAR") + question("FOO.Pxx", "decodieren") + abortQuestion +
         "\n" + msg("Zwirbelhut beendet.") + report("BAR", ""),
     10, {"BAR.P01"}},
    {"EscThenJBeforeAnyWork", {"/m"}, {p01("FOO")}, {keyEscCode, 'J'}, {},
     question("FOO.Pxx", "decodieren") + abortQuestion + "\n" + msg("Zwirbelhut beendet."), 10, {}},

    // The break key and the end of the input while the program itself runs.
    {"BreakAtQuestion", {"/m"}, {p01("FOO")}, {fake::breakKey}, {}, question("FOO.Pxx", "decodieren") + "^C\n", 255, {}},
    {"InputEndsAtQuestion", {"/m"}, {p01("FOO")}, {}, {}, question("FOO.Pxx", "decodieren") + "^C\n", 255, {}},
};

class Runs : public ::testing::TestWithParam<RunCase> {};

TEST_P(Runs, OutputStatusAndCalls) { checkRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Runs, ::testing::ValuesIn(runCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
