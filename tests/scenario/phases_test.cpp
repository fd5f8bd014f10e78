// The batch phases over a fake directory: extraction, correction and clean-up, and the runs
// that chain them.

#include <gtest/gtest.h>

#include "base/run_state.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

std::string extracting(const std::string& name) { return msg("Extrahieren von 7Plus-Files aus " + name); }
std::string correcting(const std::string& base, const std::string& cor) {
    return msg("Korrektur von " + base + ".Pxx mit " + cor);
}
const std::string noneExtracted = msg("Keine Files zum Decodieren extrahiert !");

// A file the decoder writes: stamped with the clock, so newer than everything older.
fake::File written(fake::File f) {
    f.stamp.year = 0;
    return f;
}

const RunCase phaseCases[] = {
    // Extraction from a named file and by scanning.
    {"SourceThenDecodeWhatItWrote", {"MAIL.TXT"}, {plainFile("MAIL.TXT"), p01("OLD")}, {},
     {outcome("MAIL.TXT", 0, {written(p01("NEW"))})},
     extracting("MAIL.TXT") + decoding("NEW") + report("NEW", "") + "{R}", 0, {"MAIL.TXT -x", "NEW.P01"}, {}},
    {"SourceOutcome10", {"MAIL.TXT"}, {plainFile("MAIL.TXT")}, {}, {outcome("MAIL.TXT", 10)},
     extracting("MAIL.TXT") + msg("Extrahieren von MAIL.TXT abgebrochen.") + noneExtracted + "{R}", 0,
     {"MAIL.TXT -x"}, {}},
    {"ScanOffersOnlyTextFiles", {"/g"},
     {plainFile("MAIL.TXT"), p01("FOO"), plainFile("A.PFF"), plainFile("A.P1A"), plainFile("A.E01"), plainFile("A.EFF"),
      plainFile("B.PAS"), plainFile("B.P0G"), plainFile("B.X01"), plainFile("B.P1"), plainFile("NOEXT"),
      plainFile("X.COM"), plainFile("X.EXE"), plainFile("X.BAT"), plainFile("X.SYS"), plainFile("X.LZH"),
      plainFile("X.ARC"), plainFile("X.ZIP"), plainFile("X.GIF"), plainFile("X.ERR"), plainFile("X.COR"),
      plainFile("X.7PL")},
     {}, {},
     extracting("MAIL.TXT") + extracting("B.PAS") + extracting("B.P0G") + extracting("B.X01") + extracting("B.P1") +
         extracting("NOEXT") + noneExtracted + "{R}",
     0, {"MAIL.TXT -x", "B.PAS -x", "B.P0G -x", "B.X01 -x", "B.P1 -x", "NOEXT -x"}, {}},
    // A decoder lying in the directory is a program, not a text to extract from.
    {"ScanPassesOverTheDecoder", {"/g"},
     {[] { fake::File f = plainFile("7plus", "\x7f" "ELF"); f.executable = true; return f; }(), plainFile("MAIL")},
     {}, {}, extracting("MAIL") + noneExtracted + "{R}", 0, {"MAIL -x"}, {}},
    {"ScanThenDecodeOnlyNewParts", {"/g"}, {plainFile("MAIL.TXT"), p01("OLD")}, {},
     {outcome("MAIL.TXT", 0, {written(p01("NEW")), written(plainFile("NEW.TXT"))})},
     extracting("MAIL.TXT") + decoding("NEW") + report("NEW", "") + "{R}", 0, {"MAIL.TXT -x", "NEW.P01"}, {}},
    {"ScanSkipsFileOfTheStartStep", {"/g"},
     {withStamp(plainFile("SAME.TXT"), 10, 20, 30), withStamp(plainFile("PREV.TXT"), 10, 20, 28)}, {}, {},
     extracting("PREV.TXT") + noneExtracted + "{R}", 0, {"PREV.TXT -x"}, {}},
    {"ScanAsksEachFile", {"/s"}, {plainFile("A.TXT"), plainFile("B.TXT"), plainFile("C.TXT")}, {'J', 'N', keyEnterCode}, {},
     question("A.TXT", "extrahieren") + extracting("A.TXT") + question("B.TXT", "extrahieren") + declined("B.TXT") +
         question("C.TXT", "extrahieren") + declined("C.TXT") + noneExtracted + "{R}",
     0, {"A.TXT -x"}, {}},
    {"ScanEscThenNEndsScanOnly", {"/s"}, {plainFile("A.TXT"), plainFile("B.TXT"), p01("FOO")}, {keyEscCode, 'N'}, {},
     question("A.TXT", "extrahieren") + abortQuestion + "\n" + noneExtracted + "{R}", 0, {}, {}},
    {"ScanEscThenJ", {"/s"}, {plainFile("A.TXT")}, {keyEscCode, 'j'}, {},
     question("A.TXT", "extrahieren") + abortQuestion + "\n" + msg("Zwirbelhut beendet."), 10, {}, {}},
    {"ScanRecentOnlyAsksOnlyRecent", {"/s", "/t"},
     {withStamp(plainFile("OLD.TXT"), 9, 0), withStamp(plainFile("NEW.TXT"), 10, 10)}, {'N'}, {},
     question("NEW.TXT", "extrahieren") + declined("NEW.TXT") + msg("Keine entprechenden Files vorhanden !") + "{R}",
     0, {}, {}},
    // A break inside the extraction's decoder, answered N: noticed at the next file that
    // reaches the leave test, which is then not extracted.
    {"ScanBreakInDecoderThenN", {"/g"}, {plainFile("A.TXT"), plainFile("B.TXT"), plainFile("C.TXT")}, {'N'},
     {outcome("A.TXT", 256)},
     extracting("A.TXT") + abortQuestion + "\n" + noneExtracted + "{R}", 0, {"A.TXT -x"}, {}},
    {"ScanThenSourceBothRun", {"/g", "MAIL.TXT"}, {plainFile("MAIL.TXT")}, {}, {},
     extracting("MAIL.TXT") + extracting("MAIL.TXT") + noneExtracted + "{R}", 0, {"MAIL.TXT -x", "MAIL.TXT -x"}, {}},
    {"BreakInDecoderWhileExtractingStops", {"MAIL.TXT"}, {plainFile("MAIL.TXT")}, {'J'}, {outcome("MAIL.TXT", 256)},
     extracting("MAIL.TXT") + abortQuestion + "\n" + msg("Zwirbelhut beendet."), 10, {"MAIL.TXT -x"}, {}},
    {"ExtractionOutcome12", {"/g"}, {plainFile("A.TXT"), plainFile("B.TXT")}, {}, {outcome("A.TXT", 12)},
     extracting("A.TXT") + msg("Zwirbelhut abgebrochen."), 12, {"A.TXT -x"}, {}},

    // Correction.
    {"CorrectionThenDecode", {}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {}, {},
     correcting("FOO", "FOO.COR") + decoding("FOO") + report("FOO", "") + "{R}", 0, {"FOO.COR", "FOO.P01"}, {}},
    {"SameTargetCorrectedOnce", {"/c"},
     {correctionFile("FOO.COR", "FOO.EXE"), correctionFile("BAR.COR", "FOO.EXE"), p01("FOO")}, {}, {},
     correcting("FOO", "FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    {"FailedTargetTriedAgain", {"/c"},
     {correctionFile("FOO.COR", "FOO.EXE"), correctionFile("BAR.COR", "FOO.EXE"), p01("FOO")}, {},
     {outcome("FOO.COR", 16)},
     correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + correcting("FOO", "BAR.COR") +
         "{R}",
     0, {"FOO.COR", "BAR.COR"}, {}},
    {"LongTargetNeverCountsAsDone", {"/c"},
     {correctionFile("A.COR", "ABCDEFGHIJ.EXE"), correctionFile("B.COR", "ABCDEFGHIJ.EXE"), p01("ABCDEFGH")}, {}, {},
     correcting("ABCDEFGH", "A.COR") + correcting("ABCDEFGH", "B.COR") + "{R}", 0, {"A.COR", "B.COR"}, {}},
    {"SinglePartIsTheTarget", {"/c"}, {correctionFile("FOO.COR", "FOO.EXE"), partFile("FOO.7PL", "FOO.EXE")}, {}, {},
     correcting("FOO", "FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    {"NoPartNothingRuns", {"/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("BAR")}, {}, {}, nothingFound + "{R}", 0,
     {}, {}},
    {"NoHeaderNothingRuns", {"/c"}, {plainFile("FOO.COR"), p01("FOO")}, {}, {}, nothingFound + "{R}", 0, {}, {}},
    {"CorrectionOutcome10NamesCorrectionFile", {"/c"}, {correctionFile("DEF.COR", "FOO.EXE"), p01("FOO")}, {},
     {outcome("DEF.COR", 10)},
     correcting("FOO", "DEF.COR") + msg("Korrigieren von DEF abgebrochen.") + "{R}", 0, {"DEF.COR"}, {}},
    {"CorrectionOutcome2", {"/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {}, {outcome("FOO.COR", 2)},
     correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO") + "{R}", 0, {"FOO.COR"}, {}},
    // A refused correction (the 64-bit coder without -f) and every other code without a message
    // of its own are reported, never passed over in silence.
    {"CorrectionRefused18", {"/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {}, {outcome("FOO.COR", 18)},
     correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    {"CorrectionOutcome3", {"/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {}, {outcome("FOO.COR", 3)},
     correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    {"CorrectionEndedBySignal", {"/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {}, {outcome("FOO.COR", 512)},
     correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    {"RecentOnlyOldPartNotCorrected", {"/t", "/c"},
     {written(correctionFile("FOO.COR", "FOO.EXE")), withStamp(p01("FOO"), 9, 0)}, {}, {},
     "Keine neu extrahierten 7Plus-Files vorhanden !\n{R}", 0, {}, {}},
    {"ScanAloneNoAgeTestInCorrection", {"/g", "/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {}, {},
     correcting("FOO", "FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    {"ConfirmCorrectionNo", {"/m", "/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {'N'}, {},
     question("FOO.Pxx", "mit FOO.COR korrigieren") + declined("FOO.Pxx") + "{R}", 0, {}, {}},
    {"ConfirmCorrectionEscThenJShowsEmptyReport", {"/m", "/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")},
     {keyEscCode, 'J'}, {},
     question("FOO.Pxx", "mit FOO.COR korrigieren") + abortQuestion + "\n" + msg("Zwirbelhut beendet.") + report("", ""),
     10, {}, {}},
    {"ConfirmCorrectionEscThenNEndsPhase", {"/m"},
     {correctionFile("A.COR", "FOO.EXE"), correctionFile("B.COR", "BAR.EXE"), p01("FOO"), p01("BAR")},
     {keyEscCode, 'N', 'N', 'N'}, {},
     question("FOO.Pxx", "mit A.COR korrigieren") + abortQuestion + "\n" + question("FOO.Pxx", "decodieren") +
         declined("FOO.Pxx") + question("BAR.Pxx", "decodieren") + declined("BAR.Pxx") + report("", "") + "{R}",
     0, {}, {}},
    {"ConfirmCorrectionYes", {"/m", "/c"}, {correctionFile("FOO.COR", "FOO.EXE"), p01("FOO")}, {'y'}, {},
     question("FOO.Pxx", "mit FOO.COR korrigieren") + correcting("FOO", "FOO.COR") + "{R}", 0, {"FOO.COR"}, {}},
    // A break inside the correction's decoder, answered N: the walk goes on and the phase ends
    // at the next correction file that reaches the leave test, without applying it.
    {"CorrectionBreakInDecoderThenN", {},
     {correctionFile("A.COR", "A.EXE"), correctionFile("B.COR", "B.EXE"), p01("A"), p01("B")}, {'N'},
     {outcome("A.COR", 256)},
     correcting("A", "A.COR") + abortQuestion + "\n" + decoding("A") + decoding("B") + report("A B", "") + "{R}", 0,
     {"A.COR", "A.P01", "B.P01"}, {}},
    {"CorrectionBreakInDecoderThenJ", {}, {correctionFile("A.COR", "A.EXE"), p01("A")}, {'J'}, {outcome("A.COR", 256)},
     correcting("A", "A.COR") + abortQuestion + "\n" + msg("Zwirbelhut beendet.") + report("", ""), 10, {"A.COR"}, {}},
    {"CorrectionOutcome12", {}, {correctionFile("A.COR", "A.EXE"), p01("A")}, {}, {outcome("A.COR", 12)},
     correcting("A", "A.COR") + msg("Zwirbelhut abgebrochen."), 12, {"A.COR"}, {}},
    // "N" at the abort question during extraction leaves the flag set: the correction phase
    // asks its first question and then ends whatever the answer.
    {"LeaveFlagCarriesIntoCorrection", {"/m", "MAIL.TXT"}, {correctionFile("FOO.COR", "FOO.EXE")}, {'N', 'J', 'J'},
     {outcome("MAIL.TXT", 256, {written(p01("FOO"))})},
     extracting("MAIL.TXT") + abortQuestion + "\n" + question("FOO.Pxx", "mit FOO.COR korrigieren") +
         question("FOO.Pxx", "decodieren") + decoding("FOO") + report("FOO", "") + "{R}",
     0, {"MAIL.TXT -x", "FOO.P01"}, {}},

    // Clean-up: only sources of successful decodes, and only those with their header line.
    {"CleanupNearMisses", {"/k"},
     {p01("FOO"), partFile("FOO.P02", "FOO.EXE"), correctionFile("FOO.COR", "FOO.EXE"), plainFile("FOO.ERR"),
      plainFile("FOO.PAS"), p01("BAR"), correctionFile("OTHER.COR", "BAZ.EXE"), p01("ABCDEFGH"),
      correctionFile("X1.COR", "ABCDEFGH.EXE"), partFile("ABCDEFGH.7PL", "ABCDEFGH.EXE"), partFile("ABCDEFGH.P", "X.Y"),
      plainFile("ABCDEFGH.TXT")},
     {}, {outcome("BAR.P01", 11), outcome("FOO.COR", 16)},
     correcting("FOO", "FOO.COR") + msg("Fehler beim Korrigieren von FOO mit FOO.COR") +
         correcting("ABCDEFGH", "X1.COR") + decoding("FOO") +
         decoding("BAR") + msg("Decodierung von BAR.Pxx nicht erfolgreich.") + decoding("ABCDEFGH") +
         decoding("ABCDEFGH") + msg("Erfolgreich decodierte Quellfiles werden gelöscht.") +
         report("FOO ABCDEFGH ABCDEFGH", "BAR") + "{R}",
     // ".P" is no part extension, header line or not; FOO.P02 names another original and count,
     // so it is no part of the set FOO; the decoded originals stay.
     0, {"FOO.COR", "X1.COR", "FOO.P01", "BAR.P01", "ABCDEFGH.P01", "ABCDEFGH.7PL"},
     {"ABCDEFGH.BIN", "ABCDEFGH.EXE", "ABCDEFGH.P", "ABCDEFGH.TXT", "BAR.P01", "FOO.BIN", "FOO.ERR", "FOO.P02",
      "FOO.PAS", "OTHER.COR"}},
    {"CleanupUndecodableAndAbortedStay", {"/k"}, {p01("FOO"), p01("BAR")}, {},
     {outcome("FOO.P01", 2), outcome("BAR.P01", 10)},
     decoding("FOO") + msg("Fehler beim Decodieren von FOO.Pxx") + decoding("BAR") +
         msg("Decodieren von BAR.Pxx abgebrochen.") + msg("Erfolgreich decodierte Quellfiles werden gelöscht.") +
         report("", "FOO") + "{R}",
     0, {"FOO.P01", "BAR.P01"}, {"BAR.P01", "FOO.P01"}},
    {"CleanupReadOnlyIsFatal", {"/k"}, {[] { fake::File f = p01("FOO"); f.readOnly = true; return f; }(), p01("BAR")},
     {}, {},
     decoding("FOO") + decoding("BAR") + msg("Erfolgreich decodierte Quellfiles werden gelöscht."), 13,
     {"FOO.P01", "BAR.P01"}, {"BAR.BIN", "BAR.P01", "FOO.BIN", "FOO.P01"}},
    // A correction file is read once, when the decode of the set of its name starts.
    {"CleanupUnreadableCorrectionShownOnce", {"/k", "/d"},
     {p01("A"), p01("B"), [] { fake::File f = correctionFile("A.COR", "A.EXE"); f.openError = 13; return f; }()}, {}, {},
     decoding("A") + msg("Fehler beim Öffnen von A.COR") + decoding("B") +
         msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report("A B", "") + "{R}",
     0, {"A.P01", "B.P01"}, {"A.BIN", "A.COR", "B.BIN"}},
};

class Phases : public ::testing::TestWithParam<RunCase> {};

TEST_P(Phases, OutputStatusCallsAndFilesLeft) { checkRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Phases, ::testing::ValuesIn(phaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
