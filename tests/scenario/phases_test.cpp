// The batch phases over a fake directory: extraction, correction and clean-up, and the runs
// that chain them.

#include <gtest/gtest.h>

#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// Feeds a table of prepared directories, arguments, key presses and decoder outcomes through
// complete runs and compares what comes back. Small text builders put the expected screen output
// together piece by piece, in the order in which the run must print it, so a row fixes the order
// of the phases as well: extraction, correction, decoding, clean-up, closing report. The table is
// built during static initialisation from the helpers and strings above it. The parameterised test
// at the end takes one row at a time and hands it to the check in the harness.
std::string extracting(const std::string& name) { return msg("Extrahieren von 7Plus-Files aus " + name); }
// Takes the base without an extension but the correction file with it. The base is the target as
// the part names carry it, so it follows the original named by the correction file and not the
// correction file's own name: DEF.COR made for FOO.EXE is announced as a correction of FOO. It is
// also the shortened form. For ABCDEFGHIJ.EXE the rows pass ABCDEFGH, the eight characters that
// match the part ABCDEFGH.P01.
std::string correcting(const std::string& base, const std::string& cor) {
    // ".Pxx" stands here whichever kind of part the target is. SinglePartIsTheTarget has just
    // FOO.7PL in its directory and still expects "Korrektur von FOO.Pxx mit FOO.COR", so a row for
    // a single part must not spell out 7PL in this message. The closing list of written files does
    // tell the two apart, as "ABCDEFGH.Pxx" and "ABCDEFGH.7PL" in CleanupNearMisses show.
    return msg("Korrektur von " + base + ".Pxx mit " + cor);
}
// Expected when an extraction was asked for and left nothing new to decode, even if it was cut
// short with N at the abort question. With /t the run closes with a different sentence, so rows
// that combine /t with a scan must not use this one, and a run that ends inside the extraction (J
// at the abort question, or outcome 12) prints neither. The definition has to stay above the
// table: strings of one source file are initialised from top to bottom, and the rows copy this one
// while they are built.
const std::string noneExtracted = msg("Keine Files zum Decodieren extrahiert !");

// A file the decoder writes: stamped with the clock, so newer than everything older.
fake::File written(fake::File f) {
    // Year 0 marks the stamp as not given; the other fields of the stamp keep what the helper put
    // there. The difference decides what is decoded after an extraction. In
    // SourceThenDecodeWhatItWrote both OLD.P01 and NEW.P01 come from p01, but just the second goes
    // through this function, so NEW.P01 is decoded and OLD.P01 is passed over. An extracted part
    // listed in a row without this call would keep its old stamp, and the row would no longer
    // describe a freshly written file.
    f.stamp.year = 0;
    // The parameter is a copy, so the caller's file keeps its stamp. Returning it by value lets a
    // row nest the call directly in the list of files that an outcome leaves behind.
    return f;
}

// Rows state just what matters to them. A decoder run without an entry under .decoder succeeds:
// CorrectionThenDecode has none and expects FOO.BIN as written. Entries are found by file name
// alone, so MAIL.TXT also covers the call "MAIL.TXT -x". Files are met in the order listed, which
// the expected text and calls must follow. Keys are used up in order: in
// LeaveFlagCarriesIntoCorrection N answers the abort question, the first J the correction
// question, which leads to no FOO.COR call, and the second J the question before decoding.
const RunCase phaseCases[] = {
    // Extraction from a named file and by scanning.
    {.name = "SourceThenDecodeWhatItWrote", .args = {"MAIL.TXT"}, .files = {plainFile("MAIL.TXT"), p01("OLD")},
     .decoder = {outcome("MAIL.TXT", 0, {written(p01("NEW"))})},
     .output = extracting("MAIL.TXT") + decoding("NEW") + report("NEW", "") + filesWritten("NEW.Pxx: NEW.BIN") + "{R}", .status = 0,
     .calls = {"MAIL.TXT -x", "NEW.P01"}},
    {.name = "SourceOutcome10", .args = {"MAIL.TXT"}, .files = {plainFile("MAIL.TXT")},
     .decoder = {outcome("MAIL.TXT", 10)},
     .output = extracting("MAIL.TXT") + msg("Extrahieren von MAIL.TXT abgebrochen.") + noneExtracted + "{R}",
     .status = 0,
     .calls = {"MAIL.TXT -x"}},
    {.name = "ScanOffersOnlyTextFiles", .args = {"/g"},
     .files = {plainFile("MAIL.TXT"), p01("FOO"), plainFile("A.PFF"), plainFile("A.P1A"), plainFile("A.E01"), plainFile("A.EFF"),
      plainFile("B.PAS"), plainFile("B.P0G"), plainFile("B.X01"), plainFile("B.P1"), plainFile("NOEXT"),
      plainFile("X.COM"), plainFile("X.EXE"), plainFile("X.BAT"), plainFile("X.SYS"), plainFile("X.LZH"),
      plainFile("X.ARC"), plainFile("X.ZIP"), plainFile("X.GIF"), plainFile("X.ERR"), plainFile("X.COR"),
      plainFile("X.7PL"), plainFile("X.7IX"), plainFile("X.7MF")},

     .output = extracting("MAIL.TXT") + extracting("B.PAS") + extracting("B.P0G") + extracting("B.X01") + extracting("B.P1") +
         extracting("NOEXT") + noneExtracted + "{R}",
     .status = 0, .calls = {"MAIL.TXT -x", "B.PAS -x", "B.P0G -x", "B.X01 -x", "B.P1 -x", "NOEXT -x"}},
    // A decoder lying in the directory is a program, not a text to extract from.
    {.name = "ScanPassesOverTheDecoder", .args = {"/g"},
     .files = {[] { fake::File f = plainFile("7plus", "\x7f" "ELF"); f.executable = true; return f; }(), plainFile("MAIL")},
     .output = extracting("MAIL") + noneExtracted + "{R}", .status = 0, .calls = {"MAIL -x"}},
    {.name = "ScanThenDecodeOnlyNewParts", .args = {"/g"}, .files = {plainFile("MAIL.TXT"), p01("OLD")},
     .decoder = {outcome("MAIL.TXT", 0, {written(p01("NEW")), written(plainFile("NEW.TXT"))})},
     .output = extracting("MAIL.TXT") + decoding("NEW") + report("NEW", "") + filesWritten("NEW.Pxx: NEW.BIN") + "{R}", .status = 0,
     .calls = {"MAIL.TXT -x", "NEW.P01"}},
    {.name = "ScanTakesFileOfTheStartMoment", .args = {"/g"},
     .files = {withStamp(plainFile("SAME.TXT"), 10, 20, 30), withStamp(plainFile("PREV.TXT"), 10, 20, 28)},
     .output = extracting("SAME.TXT") + extracting("PREV.TXT") + noneExtracted + "{R}", .status = 0,
     .calls = {"SAME.TXT -x", "PREV.TXT -x"}},
    {.name = "ScanAsksEachFile", .args = {"/s"}, .files = {plainFile("A.TXT"), plainFile("B.TXT"), plainFile("C.TXT")},
     .keys = {'J', 'N', keyEnterCode},
     .output = question("A.TXT", "extrahieren") + extracting("A.TXT") + question("B.TXT", "extrahieren") + declined("B.TXT") +
         question("C.TXT", "extrahieren") + declined("C.TXT") + noneExtracted + "{R}",
     .status = 0, .calls = {"A.TXT -x"}},
    {.name = "ScanEscThenNEndsScanOnly", .args = {"/s"}, .files = {plainFile("A.TXT"), plainFile("B.TXT"), p01("FOO")},
     .keys = {keyEscCode, 'N'},
     .output = question("A.TXT", "extrahieren") + abortQuestion + "\n" + noneExtracted + "{R}", .status = 0},
    {.name = "ScanEscThenJ", .args = {"/s"}, .files = {plainFile("A.TXT")}, .keys = {keyEscCode, 'j'},
     .output = question("A.TXT", "extrahieren") + abortQuestion + "\n" + msg("Zwirbelhut beendet."), .status = 10},
    {.name = "ScanRecentOnlyAsksOnlyRecent", .args = {"/s", "/t"},
     .files = {withStamp(plainFile("OLD.TXT"), 9, 0), withStamp(plainFile("NEW.TXT"), 10, 10)}, .keys = {'N'},
     .output = question("NEW.TXT", "extrahieren") + declined("NEW.TXT") + msg("Keine entprechenden Files vorhanden !") + "{R}",
     .status = 0},
    // A break inside the extraction's decoder, answered N: noticed at the next file that
    // reaches the leave test, which is then not extracted.
    {.name = "ScanBreakInDecoderThenN", .args = {"/g"},
     .files = {plainFile("A.TXT"), plainFile("B.TXT"), plainFile("C.TXT")}, .keys = {'N'},
     .decoder = {outcome("A.TXT", 256)},
     .output = extracting("A.TXT") + abortQuestion + "\n" + noneExtracted + "{R}", .status = 0, .calls = {"A.TXT -x"}},
    {.name = "ScanThenSourceBothRun", .args = {"/g", "MAIL.TXT"}, .files = {plainFile("MAIL.TXT")},
     .output = extracting("MAIL.TXT") + extracting("MAIL.TXT") + noneExtracted + "{R}", .status = 0,
     .calls = {"MAIL.TXT -x", "MAIL.TXT -x"}},
    {.name = "BreakInDecoderWhileExtractingStops", .args = {"MAIL.TXT"}, .files = {plainFile("MAIL.TXT")},
     .keys = {'J'}, .decoder = {outcome("MAIL.TXT", 256)},
     .output = extracting("MAIL.TXT") + abortQuestion + "\n" + msg("Zwirbelhut beendet."), .status = 10,
     .calls = {"MAIL.TXT -x"}},
    {.name = "ExtractionOutcome12", .args = {"/g"}, .files = {plainFile("A.TXT"), plainFile("B.TXT")},
     .decoder = {outcome("A.TXT", 12)},
     .output = extracting("A.TXT") + msg("Zwirbelhut abgebrochen."), .status = 12, .calls = {"A.TXT -x"}},

    // Correction.
    {.name = "CorrectionThenDecode", .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .output = correcting("FOO", "FOO.COR") + decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}", .status = 0,
     .calls = {"FOO.COR", "FOO.P01"}},
    {.name = "SameTargetCorrectedOnce", .args = {"/c"},
     .files = {correctionFile("FOO.COR", "FOO.EXE"), correctionFile("BAR.COR", "FOO.EXE"), p01("FOO")},
     .output = correcting("FOO", "FOO.COR") + "{R}", .status = 0, .calls = {"FOO.COR"}},
    {.name = "FailedTargetTriedAgain", .args = {"/c"},
     .files = {correctionFile("FOO.COR", "FOO.EXE"), correctionFile("BAR.COR", "FOO.EXE"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 16)},
     .output = correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + correcting("FOO", "BAR.COR") +
         "{R}",
     .status = 0, .calls = {"FOO.COR", "BAR.COR"}},
    {.name = "LongTargetNeverCountsAsDone", .args = {"/c"},
     .files = {correctionFile("A.COR", "ABCDEFGHIJ.EXE"), correctionFile("B.COR", "ABCDEFGHIJ.EXE"), p01("ABCDEFGH")},
     .output = correcting("ABCDEFGH", "A.COR") + correcting("ABCDEFGH", "B.COR") + "{R}", .status = 0,
     .calls = {"A.COR", "B.COR"}},
    {.name = "SinglePartIsTheTarget", .args = {"/c"},
     .files = {correctionFile("FOO.COR", "FOO.EXE"), partFile("FOO.7PL", "FOO.EXE")},
     .output = correcting("FOO", "FOO.COR") + "{R}", .status = 0, .calls = {"FOO.COR"}},
    {.name = "NoPartNothingRuns", .args = {"/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("BAR")},
     .output = nothingFound + "{R}", .status = 0},
    {.name = "NoHeaderNothingRuns", .args = {"/c"}, .files = {plainFile("FOO.COR"), p01("FOO")},
     .output = nothingFound + "{R}", .status = 0},
    {.name = "CorrectionOutcome10NamesCorrectionFile", .args = {"/c"},
     .files = {correctionFile("DEF.COR", "FOO.EXE"), p01("FOO")},
     .decoder = {outcome("DEF.COR", 10)},
     .output = correcting("FOO", "DEF.COR") + msg("Korrigieren von DEF abgebrochen.") + "{R}", .status = 0,
     .calls = {"DEF.COR"}},
    {.name = "CorrectionOutcome2", .args = {"/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 2)},
     .output = correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO") + "{R}", .status = 0,
     .calls = {"FOO.COR"}},
    // A refused correction (the 64-bit coder without -f) and every other code without a message
    // of its own are reported, never passed over in silence.
    {.name = "CorrectionRefused18", .args = {"/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 18)},
     .output = correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") +
         msg("FOO.COR gehört zu einer anderen Version des Files, -f würde es beschädigen.") + "{R}", .status = 0,
     .calls = {"FOO.COR"}},
    {.name = "CorrectionOutcome3", .args = {"/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 3)},
     .output = correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + "{R}", .status = 0,
     .calls = {"FOO.COR"}},
    {.name = "CorrectionEndedBySignal", .args = {"/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 512)},
     .output = correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + "{R}", .status = 0,
     .calls = {"FOO.COR"}},
    // A correction that comes after its parts is applied: it is as new as its correction file.
    {.name = "RecentOnlyNewCorrectionOfAnOldPart", .args = {"/t", "/c"},
     .files = {withStamp(correctionFile("FOO.COR", "FOO.EXE"), 10, 15), withStamp(p01("FOO"), 9, 0)},
     .output = correcting("FOO", "FOO.COR") + "{R}", .status = 0, .calls = {"FOO.COR"}},
    {.name = "RecentOnlyOldCorrectionOfAnOldPartNotApplied", .args = {"/t", "/c"},
     .files = {withStamp(correctionFile("FOO.COR", "FOO.EXE"), 9, 30), withStamp(p01("FOO"), 9, 0)},
     .output = "Keine neu extrahierten 7Plus-Files vorhanden !\n{R}", .status = 0},
    {.name = "ScanAloneNoAgeTestInCorrection", .args = {"/g", "/c"},
     .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .output = correcting("FOO", "FOO.COR") + "{R}", .status = 0, .calls = {"FOO.COR"}},
    {.name = "ConfirmCorrectionNo", .args = {"/m", "/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .keys = {'N'},
     .output = question("FOO.Pxx", "mit FOO.COR korrigieren") + declined("FOO.Pxx") + "{R}", .status = 0},
    {.name = "ConfirmCorrectionEscThenJShowsEmptyReport", .args = {"/m", "/c"},
     .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .keys = {keyEscCode, 'J'},
     .output = question("FOO.Pxx", "mit FOO.COR korrigieren") + abortQuestion + "\n" + msg("Zwirbelhut beendet.") + report("", ""),
     .status = 10},
    {.name = "ConfirmCorrectionEscThenNEndsPhase", .args = {"/m"},
     .files = {correctionFile("A.COR", "FOO.EXE"), correctionFile("B.COR", "BAR.EXE"), p01("FOO"), p01("BAR")},
     .keys = {keyEscCode, 'N', 'N', 'N'},
     .output = question("FOO.Pxx", "mit A.COR korrigieren") + abortQuestion + "\n" + question("FOO.Pxx", "decodieren") +
         declined("FOO.Pxx") + question("BAR.Pxx", "decodieren") + declined("BAR.Pxx") + report("", "") + "{R}",
     .status = 0},
    {.name = "ConfirmCorrectionYes", .args = {"/m", "/c"}, .files = {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     .keys = {'y'},
     .output = question("FOO.Pxx", "mit FOO.COR korrigieren") + correcting("FOO", "FOO.COR") + "{R}", .status = 0,
     .calls = {"FOO.COR"}},
    // A break inside the correction's decoder, answered N: the walk goes on and the phase ends
    // at the next correction file that reaches the leave test, without applying it.
    {.name = "CorrectionBreakInDecoderThenN",
     .files = {correctionFile("A.COR", "A.EXE"), correctionFile("B.COR", "B.EXE"), p01("A"), p01("B")}, .keys = {'N'},
     .decoder = {outcome("A.COR", 256)},
     .output = correcting("A", "A.COR") + abortQuestion + "\n" + decoding("A") + decoding("B") + report("A B", "") + filesWritten("A.Pxx: A.BIN;B.Pxx: B.BIN") + "{R}", .status = 0,
     .calls = {"A.COR", "A.P01", "B.P01"}},
    {.name = "CorrectionBreakInDecoderThenJ", .files = {correctionFile("A.COR", "A.EXE"), p01("A")}, .keys = {'J'},
     .decoder = {outcome("A.COR", 256)},
     .output = correcting("A", "A.COR") + abortQuestion + "\n" + msg("Zwirbelhut beendet.") + report("", ""),
     .status = 10, .calls = {"A.COR"}},
    {.name = "CorrectionOutcome12", .files = {correctionFile("A.COR", "A.EXE"), p01("A")},
     .decoder = {outcome("A.COR", 12)},
     .output = correcting("A", "A.COR") + msg("Zwirbelhut abgebrochen."), .status = 12, .calls = {"A.COR"}},
    // "N" at the abort question during extraction leaves the flag set: the correction phase
    // asks its first question and then ends whatever the answer.
    {.name = "LeaveFlagCarriesIntoCorrection", .args = {"/m", "MAIL.TXT"},
     .files = {plainFile("MAIL.TXT"), correctionFile("FOO.COR", "FOO.EXE")}, .keys = {'N', 'J', 'J'},
     .decoder = {outcome("MAIL.TXT", 256, {written(p01("FOO"))})},
     .output = extracting("MAIL.TXT") + abortQuestion + "\n" + question("FOO.Pxx", "mit FOO.COR korrigieren") +
         question("FOO.Pxx", "decodieren") + decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0, .calls = {"MAIL.TXT -x", "FOO.P01"}},

    // Clean-up: only sources of successful decodes, and only those with their header line.
    {.name = "CleanupNearMisses", .args = {"/k"},
     .files = {p01("FOO"), partFile("FOO.P02", "FOO.EXE"), correctionFile("FOO.COR", "FOO.EXE"), plainFile("FOO.ERR"),
      plainFile("FOO.PAS"), p01("BAR"), correctionFile("OTHER.COR", "BAZ.EXE"), p01("ABCDEFGH"),
      correctionFile("X1.COR", "ABCDEFGH.EXE"), partFile("ABCDEFGH.7PL", "ABCDEFGH.EXE"), partFile("ABCDEFGH.P", "X.Y"),
      plainFile("ABCDEFGH.TXT")},
     .decoder = {outcome("BAR.P01", 11), outcome("FOO.COR", 16)},
     .output = correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") +
         correcting("ABCDEFGH", "X1.COR") + decoding("FOO") +
         decoding("BAR") + msg("Decodierung von BAR.Pxx nicht erfolgreich.") + decoding("ABCDEFGH") +
         decoding("ABCDEFGH") + msg("Erfolgreich decodierte Quellfiles werden gelöscht.") +
         report("FOO ABCDEFGH ABCDEFGH", "BAR") + incomplete("BAR.BIN: 1 von 1 Teilen") +
         filesWritten("FOO.Pxx: FOO.BIN;ABCDEFGH.Pxx: ABCDEFGH.BIN;ABCDEFGH.7PL: ABCDEFGH.EXE") + deleted(5) + "{R}",
     // ".P" is no part extension, header line or not; FOO.P02 names another original and count,
     // so it is no part of the set FOO; the decoded originals stay.
     .status = 0, .calls = {"FOO.COR", "X1.COR", "FOO.P01", "BAR.P01", "ABCDEFGH.P01", "ABCDEFGH.7PL"},
     .left = {"ABCDEFGH.BIN", "ABCDEFGH.EXE", "ABCDEFGH.P", "ABCDEFGH.TXT", "BAR.P01", "FOO.BIN", "FOO.ERR", "FOO.P02",
      "FOO.PAS", "OTHER.COR"}},
    {.name = "CleanupUndecodableAndAbortedStay", .args = {"/k"}, .files = {p01("FOO"), p01("BAR")},
     .decoder = {outcome("FOO.P01", 2), outcome("BAR.P01", 10)},
     .output = decoding("FOO") + msg("Fehler beim Decodieren von FOO.Pxx") + decoding("BAR") +
         msg("Decodieren von BAR.Pxx abgebrochen.") + msg("Erfolgreich decodierte Quellfiles werden gelöscht.") +
         report("", "FOO") + incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0, .calls = {"FOO.P01", "BAR.P01"}, .left = {"BAR.P01", "FOO.P01"}},
    {.name = "CleanupReadOnlyIsFatal", .args = {"/k"},
     .files = {[] { fake::File f = p01("FOO"); f.readOnly = true; return f; }(), p01("BAR")},

     .output = decoding("FOO") + decoding("BAR") + msg("Erfolgreich decodierte Quellfiles werden gelöscht."),
     .status = 13,
     .calls = {"FOO.P01", "BAR.P01"}, .left = {"BAR.BIN", "BAR.P01", "FOO.BIN", "FOO.P01"}},
    // A correction file is read once, when the decode of the set of its name starts.
    {.name = "CleanupUnreadableCorrectionShownOnce", .args = {"/k", "/d"},
     .files = {p01("A"), p01("B"), [] { fake::File f = correctionFile("A.COR", "A.EXE"); f.openError = 13; return f; }()},
     .output = msg("Fehler beim Öffnen von A.COR") + decoding("A") + decoding("B") +
         msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report("A B", "") + filesWritten("A.Pxx: A.BIN;B.Pxx: B.BIN") + deleted(2) + "{R}",
     .status = 0, .calls = {"A.P01", "B.P01"}, .left = {"A.BIN", "A.COR", "B.BIN"}},
};

// Needs no set-up of its own, since a row describes its whole world. CleanupNearMisses is the row
// to recount after a change: twelve files at the start plus three written by the decoder make
// fifteen, ten are left, so deleted(5) must hold. The five are FOO.P01, FOO.COR, ABCDEFGH.P01,
// X1.COR and ABCDEFGH.7PL. FOO.COR goes although applying it failed with 16, because the decode of
// FOO itself succeeded. OTHER.COR stays, as no set for its target BAZ was decoded.
class Phases : public ::testing::TestWithParam<RunCase> {};

// One test body serves the table, so a row's members alone decide what is compared. The early ends
// differ in ways that are easy to mix up. J at the abort question gives status 10, without a
// report during extraction but with an empty one during correction. Outcome 12 ends the run with
// status 12 and no report in both phases. Outcomes 2, 3, 10, 16, 18 and 512 of a correction leave
// the status at 0 and the run goes on. The files left are spelled out in the clean-up rows, in
// order of name.
TEST_P(Phases, OutputStatusCallsAndFilesLeft) { checkRun(GetParam()); }

// ValuesIn copies the rows, so the table must already be built, which its place above this line
// ensures. The last argument names a test after its row instead of its index, giving for example
// Cases/Phases.OutputStatusCallsAndFilesLeft/NoPartNothingRuns, and a filter keeps working when
// rows are moved. GoogleTest accepts just letters, digits and underscores in such a name and
// refuses empty or repeated ones, so a new row needs a distinct name without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Cases, Phases, ::testing::ValuesIn(phaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
