// Whole runs over a fake directory: the order of the phases, the closing messages, decoding,
// outcomes, questions, the file limit, the break key and the fatal ends.

#include <gtest/gtest.h>

#include "base/end.h"
#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// Plays complete program runs against prepared directories and compares screen text, exit status
// and decoder calls with a table. A row supplies arguments, files, key presses and decoder
// outcomes; the harness runs them and the single test at the end checks the result. Files are
// decoded in the order in which the row lists them, and keys are used up question by question, so
// changing the order in a row changes its expected text too. A run that reaches its normal end
// closes with a report or a message that nothing was found, while the fatal ends stop in the
// middle.
const RunCase runCases[] = {
    // Start-up and the closing messages.
    {.name = "NothingToDo", .files = {plainFile("README.TXT")}, .output = nothingFound + "{R}", .status = 0},
    {.name = "CorrectOnlyAndDecodeOnly",
     .args = {"/c", "/d"},
     .files = {p01("FOO")},
     .output = nothingFound + "{R}",
     .status = 0},
    {.name = "RecentOnlyNothingNew",
     .args = {"/t"},
     .files = {p01("FOO")},
     .output = "Keine neu extrahierten 7Plus-Files vorhanden !\n{R}",
     .status = 0},
    {.name = "SourceGaveNothing",
     .args = {"MAIL.TXT"},
     .files = {plainFile("MAIL.TXT")},
     .output = msg("Extrahieren von 7Plus-Files aus MAIL.TXT") +
               msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     .status = 0,
     .calls = {"MAIL.TXT -x"}},
    {.name = "SourceAndRecentGaveNothing",
     .args = {"/t", "MAIL.TXT"},
     .files = {plainFile("MAIL.TXT")},
     .output = msg("Extrahieren von 7Plus-Files aus MAIL.TXT") +
               msg("Keine entprechenden Files vorhanden !") + "{R}",
     .status = 0,
     .calls = {"MAIL.TXT -x"}},
    {.name = "MissingSourceReachesDecoder",
     .args = {"NONE.TXT"},
     .decoder = {outcome("NONE.TXT", 2)},
     .output = msg("Extrahieren von 7Plus-Files aus NONE.TXT") + msg("Fehler beim Extrahieren von NONE.TXT") +
               msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     .status = exitSourceMissing,
     .calls = {"NONE.TXT -x"}},
    {.name = "DeleteWithoutWork", .args = {"/k"}, .output = nothingFound + "{R}", .status = 0},
    {.name = "CorrectOnlyWithDelete",
     .args = {"/c", "/k"},
     .files = {p01("FOO"), correctionFile("FOO.COR", "FOO.BIN")},
     .output = msg("Korrektur von FOO.Pxx mit FOO.COR") +
               msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + "{R}",
     .status = 0,
     .calls = {"FOO.COR"}},
    {.name = "CorrectOnlyNoReport",
     .args = {"/c"},
     .files = {p01("FOO"), correctionFile("FOO.COR", "FOO.BIN")},
     .output = msg("Korrektur von FOO.Pxx mit FOO.COR") + "{R}",
     .status = 0,
     .calls = {"FOO.COR"}},
    {.name = "OptionsPassedAsWords",
     .args = {"-y", "-k"},
     .files = {p01("FOO")},
     .output = decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .calls = {"FOO.P01 -y -k"}},

    // Decoding: what qualifies, and the log.
    {.name = "SetDecodedOnceByFirstPart",
     .files = {p01("FOO"), partFile("FOO.P02", "FOO.BIN"), partFile("FOO.P03", "FOO.BIN")},
     .output = decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "SingleAndSetSameBase",
     .files = {partFile("FOO.7PL", "FOO.TXT"), p01("FOO")},
     .decoder = {outcome("FOO.P01", 2)},
     .output = decoding("FOO") + decoding("FOO") + msg("Fehler beim Decodieren von FOO.Pxx") +
               report("FOO", "FOO") + incomplete("FOO.BIN: 1 von 1 Teilen") +
               filesWritten("FOO.7PL: FOO.TXT") + "{R}",
     .status = 0,
     .calls = {"FOO.7PL", "FOO.P01"}},
    // A set whose first part is missing is named with what it has and what it lacks.
    {.name = "SetWithoutItsFirstPartIsNamed",
     .files = {partFile("RUND.P02", "RUNDSPR.TXT", 2, 4), partFile("RUND.P04", "RUNDSPR.TXT", 4, 4)},
     .output = line("") + incomplete("RUNDSPR.TXT: 2 von 4 Teilen, es fehlen 001, 003") + "{R}",
     .status = 0},
    {.name = "IncompleteSetNamesWhatItLacks",
     .files = {partFile("RUND.P01", "RUNDSPR.TXT", 1, 3)},
     .decoder = {outcome("RUND.P01", 11)},
     .output = decoding("RUND") + msg("Decodierung von RUND.Pxx nicht erfolgreich.") + report("", "RUND") +
               incomplete("RUNDSPR.TXT: 1 von 3 Teilen, es fehlen 002-003") + "{R}",
     .status = 0,
     .calls = {"RUND.P01"}},
    {.name = "ShortExtensionsDoNotQualify",
     .files = {plainFile("FOO.P1"), plainFile("FOO.7P"), plainFile("FOO"), plainFile("FOO.P02")},
     .output = nothingFound + "{R}",
     .status = 0},

    // Outcomes of a decode.
    {.name = "Outcome2",
     .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 2)},
     .output = decoding("FOO") + msg("Fehler beim Decodieren von FOO.Pxx") + report("", "FOO") +
               incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "Outcome9",
     .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 9)},
     .output = decoding("FOO") + msg("Bit 8 fehlt - FOO.Pxx nicht decodierbar.") + report("", "FOO") +
               incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "Outcome10IsInNeitherList",
     .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 10)},
     .output = decoding("FOO") + msg("Decodieren von FOO.Pxx abgebrochen.") + report("", "") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "Outcome11",
     .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 11)},
     .output = decoding("FOO") + msg("Decodierung von FOO.Pxx nicht erfolgreich.") + report("", "FOO") +
               incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "SilentOutcomes",
     .files = {p01("A"), p01("B"), p01("C"), p01("D")},
     .decoder = {outcome("A.P01", 1), outcome("B.P01", 16), outcome("C.P01", 257), outcome("D.P01", 512)},
     .output =
         decoding("A") + decoding("B") + decoding("C") + decoding("D") + report("", "A B C D") +
         incomplete(
             "A.BIN: 1 von 1 Teilen;B.BIN: 1 von 1 Teilen;C.BIN: 1 von 1 Teilen;D.BIN: 1 von 1 Teilen") +
         "{R}",
     .status = 0,
     .calls = {"A.P01", "B.P01", "C.P01", "D.P01"}},
    {.name = "Outcome12EndsWithoutReport",
     .files = {p01("FOO"), p01("BAR")},
     .decoder = {outcome("FOO.P01", 12)},
     .output = decoding("FOO") + msg("Zwirbelhut abgebrochen."),
     .status = 12,
     .calls = {"FOO.P01"}},
    {.name = "Outcome100FromDecoder",
     .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 100)},
     .output = decoding("FOO") + msg("Maximal 255 Files können bearbeitet werden !\a") +
               msg("Zwirbelhut abgebrochen."),
     .status = 8,
     .calls = {"FOO.P01"}},
    {.name = "BreakInDecoderGoOn",
     .files = {p01("FOO"), p01("BAR")},
     .keys = {'n'},
     .decoder = {outcome("FOO.P01", 256)},
     .output = decoding("FOO") + abortQuestion + "\n" + decoding("BAR") + report("BAR", "FOO") +
               incomplete("FOO.BIN: 1 von 1 Teilen") + filesWritten("BAR.Pxx: BAR.BIN") + "{R}",
     .status = 0,
     .calls = {"FOO.P01", "BAR.P01"}},
    {.name = "BreakInDecoderStop",
     .files = {p01("BAR"), p01("FOO")},
     .keys = {'J'},
     .decoder = {outcome("FOO.P01", 256)},
     .output = decoding("BAR") + decoding("FOO") + abortQuestion + "\n" + msg("Zwirbelhut beendet.") +
               report("BAR", ""),
     .status = 10,
     .calls = {"BAR.P01", "FOO.P01"}},
    {.name = "AbortQuestionRepeats",
     .files = {p01("FOO")},
     .keys = {'x', keyEnterCode, 'Y', 'n'},
     .decoder = {outcome("FOO.P01", 256)},
     .output = decoding("FOO") + abortQuestion + prompt("Zwirbelhut abbrechen [J/N] ?\a") +
               prompt("Zwirbelhut abbrechen [J/N] ?\a") + prompt("Zwirbelhut abbrechen [J/N] ?\a") + "\n" +
               report("", "FOO") + incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"},
     .germanOnly = "in English Y answers the abort question: the English table asks it"},
    {.name = "DecoderStartFails",
     .files = {p01("FOO")},
     .decoder = {[] {
         // Built by hand in a lambda that is called on the spot, because outcome(), as the rows
         // use it, takes the exit code of a decoder that did run, and here the start itself has to
         // fail. The lambda runs once, while the table is being initialised.
         fake::DecoderRun r;
         // Ties the entry to the decoder run for this file, by the same file name that outcome()
         // takes. If it did not match the part in .files, the failure would not be met and the row
         // would test an ordinary successful decode. The attempt still counts as a call, which is
         // why the row lists FOO.P01 under .calls.
         r.arg = "FOO.P01";
         // A failed start is fatal, unlike a failing exit code. Outcome 2 for the same file gives
         // a message, a report that lists FOO as not decoded, and status 0. Here the run stops
         // after "Fehler beim Aufruf von 7PLUS" with status 1 and prints no report. The error
         // number itself is not passed on: 8 goes in, 1 comes out.
         r.startError = 8;
         // Returned by value into the .decoder list, so nothing refers to the local variable
         // afterwards.
         return r;
     }()},
     .output = decoding("FOO") + msg("Fehler beim Aufruf von 7PLUS"),
     .status = 1,
     .calls = {"FOO.P01"}},

    // Questions before each decode ("/m").
    {.name = "ConfirmYes",
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {'j'},
     .output = question("FOO.Pxx", "decodieren") + decoding("FOO") + report("FOO", "") +
               filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "ConfirmNoAndEnter",
     .args = {"/m"},
     .files = {p01("FOO"), p01("BAR")},
     .keys = {'n', keyEnterCode},
     .output = question("FOO.Pxx", "decodieren") + declined("FOO.Pxx") + question("BAR.Pxx", "decodieren") +
               declined("BAR.Pxx") + nothingFound + "{R}",
     .status = 0},
    {.name = "ConfirmRepeatsForOtherKeys",
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {'A', ' ', 3, F1, 'y'},
     .output = question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") +
               question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") +
               question("FOO.Pxx", "decodieren") + question("FOO.Pxx", "decodieren") + decoding("FOO") +
               report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .calls = {"FOO.P01"}},
    {.name = "EscThenNSkipsOnlyThatFile",
     .args = {"/m"},
     .files = {p01("FOO"), p01("BAR")},
     .keys = {keyEscCode, 'N', 'J'},
     .output = question("FOO.Pxx", "decodieren") + abortQuestion + "\n" + question("BAR.Pxx", "decodieren") +
               decoding("BAR") + report("BAR", "") + filesWritten("BAR.Pxx: BAR.BIN") + "{R}",
     .status = 0,
     .calls = {"BAR.P01"}},
    // The file decoded before the Esc keeps its status and is still reported as decoded.
    {.name = "EscThenJKeepsEarlierDecode",
     .args = {"/m"},
     .files = {p01("BAR"), p01("FOO")},
     .keys = {'J', keyEscCode, 'J'},
     .output = question("BAR.Pxx", "decodieren") + decoding("BAR") + question("FOO.Pxx", "decodieren") +
               abortQuestion + "\n" + msg("Zwirbelhut beendet.") + report("BAR", ""),
     .status = 10,
     .calls = {"BAR.P01"}},
    {.name = "EscThenJBeforeAnyWork",
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {keyEscCode, 'J'},
     .output = question("FOO.Pxx", "decodieren") + abortQuestion + "\n" + msg("Zwirbelhut beendet."),
     .status = 10},

    // The break key and the end of the input while the program itself runs.
    {.name = "BreakAtQuestion",
     .args = {"/m"},
     .files = {p01("FOO")},
     .keys = {fake::breakKey},
     .output = question("FOO.Pxx", "decodieren") + "^C\n",
     .status = 255},
    {.name = "InputEndsAtQuestion",
     .args = {"/m"},
     .files = {p01("FOO")},
     .output = question("FOO.Pxx", "decodieren") + "^C\n",
     .status = 255},
};

// Holds no state, as a row carries its world with it. The rows draw fine lines between the
// outcomes of a decode. Codes 1, 16, 257 and 512 print no message of their own, yet the file is
// listed as not decoded. Code 10 prints a message, but the file appears in neither list. Code 256
// brings up the abort question: after N the file counts as not decoded and the next one follows,
// after J the run ends with status 10 and the interrupted file is in neither list.
class Runs : public ::testing::TestWithParam<RunCase> {};

// The questions do not accept the same keys, which matters when a row is written. Before a decode,
// Y means yes and Enter means no. The abort question repeats on both in German, so
// AbortQuestionRepeats needs four keys (x, Enter, Y, n) and shows the question four times. Esc
// followed by N skips one file here, whereas during extraction or correction it ends the phase. A
// row with fewer keys than questions does not hang: the end of the input acts like the break key
// and gives "^C" and status 255.
TEST_P(Runs, OutputStatusAndCalls) { checkRun(GetParam()); }

// Uses the row's name as the last part of the test name, for example
// Cases/Runs.OutputStatusAndCalls/Outcome9, so a report points to the row and not to an index that
// shifts when one is inserted. The suite name Runs keeps these tests apart from rows in other
// tables that happen to have the same name, such as NothingToDo. Within this table a name must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Runs, ::testing::ValuesIn(runCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
