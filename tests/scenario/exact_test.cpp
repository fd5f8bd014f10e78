// What "/k" may delete and what counts as decoded: only the files a decoder run read, still the
// same files; never the decoded file; a part only of its own set; an end with 0 only with the
// original written. And the guards around a run: one run per directory, regular files only, the
// decoder of the current directory, names shown safely.

#include <gtest/gtest.h>

#include "base/end.h"
#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

const std::string cleanUp = msg("Erfolgreich decodierte Quellfiles werden gelöscht.");
std::string correcting(const std::string& base, const std::string& cor) {
    return msg("Korrektur von " + base + ".Pxx mit " + cor);
}
std::string notWritten(const std::string& base) {
    return msg("Decodierung von " + base +
               ".Pxx nicht erfolgreich: 7PLUS hat kein decodiertes File geschrieben.");
}
fake::DecoderRun writesNothing(const std::string& arg) {
    fake::DecoderRun r = outcome(arg, 0);
    r.writesOriginal = false;
    return r;
}
fake::DecoderRun removing(const std::string& arg, std::vector<std::string> gone,
                          std::vector<fake::File> writes = {}) {
    fake::DecoderRun r = outcome(arg, 0, std::move(writes));
    r.removes = std::move(gone);
    if (r.writes.empty()) r.writesOriginal = true;
    return r;
}
// An original as the decoder writes it: as long as the header lines of partFile say (6000 bytes).
fake::File decoded(const std::string& name, const std::string& content = std::string(6000, 'd')) {
    return plainFile(name, content);
}
// A part as the coder writes it: the original's length in its header line and the original's
// stamp in its last line (2026-12-22 13:09:48, as DOS packs it).
fake::File stampedPart(const std::string& name, const std::string& original, int part, int parts) {
    fake::File f = partFile(name, original, part, parts);
    f.content += " stop_7+. (" + name + "/" + std::to_string(parts) + ") [FE005D966938]\r\n";
    return f;
}
std::string inTheWay(const std::string& base, const std::string& file) {
    return msg(base + ".Pxx wird nicht decodiert: " + file +
               " steht schon da. Erst umbenennen oder löschen, dann zwirb noch einmal starten.");
}
const std::string takenHeading = "Nicht decodiert, ein anderes File steht unter dem Namen des Originals:";
const std::string beforeHeading = "Schon früher decodiert, nicht noch einmal:";
fake::File padded(const std::string& name, const std::string& original, int part, int parts) {
    // The coder pads the name field with blanks; a name without "." runs to its first blank.
    fake::File f;
    f.name = name;
    char header[96];
    std::snprintf(header, sizeof header, " go_7+. %03d of %03d %-12s 0020000 0FFF 126 (7PLUS v2.2)\r\n", part,
                  parts, original.c_str());
    f.content = std::string(header) + "code line\r\n";
    return f;
}

const RunCase exactCases[] = {
    // The decoded file is never a source, whatever its name and content: here it is named like a
    // part and quotes a part of another set.
    {.name = "DecodedFileNamedLikeAPartStays", .args = {"/k"},
     .files = {partFile("LOG.P01", "LOG.P05", 1, 2), partFile("LOG.P02", "LOG.P05", 2, 2)},
     .decoder = {outcome("LOG.P01", 0, {[] { fake::File f = partFile("LOG.P05", "OTHER.DAT", 1, 1);
                                               f.content.resize(6000, 'd'); return f; }()})},
     .output = decoding("LOG") + cleanUp + report("LOG", "") + filesWritten("LOG.Pxx: LOG.P05") + deleted(2) + "{R}",
     .status = 0, .calls = {"LOG.P01"}, .left = {"LOG.P05"}},
    // The original's name is that of part 2 of its own set: decoding would overwrite the part, so
    // the set is not handed over.
    {.name = "OriginalInPlaceOfAPartIsNotDecoded", .args = {"/k"},
     .files = {partFile("LOG.P01", "LOG.P02", 1, 2), partFile("LOG.P02", "LOG.P02", 2, 2)},
     .decoder = {outcome("LOG.P01", 0, {decoded("LOG.P02")})},
     .output = inTheWay("LOG", "LOG.P02") + "\n" + findings(takenHeading, "LOG.Pxx: LOG.P02") + "{R}", .status = 0,
     .left = {"LOG.P01", "LOG.P02"}},
    // A part belongs to the set only by its header line: the same original, the same count, a
    // number within it.
    {.name = "StrayPartsStay", .args = {"/k"},
     .files = {partFile("FOO.P01", "FOO.TXT", 1, 2), partFile("FOO.P02", "FOO.TXT", 2, 2), partFile("FOO.P03", "FOO.TXT", 3, 3),
      partFile("FOO.P04", "BAR.TXT", 4, 4), plainFile("FOO.P05", "no header\r\n")},
     .output = decoding("FOO") + cleanUp + report("FOO", "") + filesWritten("FOO.Pxx: FOO.TXT") + deleted(2) + "{R}",
     .status = 0, .calls = {"FOO.P01"}, .left = {"FOO.P03", "FOO.P04", "FOO.P05", "FOO.TXT"}},
    // Files that another program deletes or writes while the run goes on.
    {.name = "GoneBeforeTheCleanupIsPassedOver", .args = {"/k"}, .files = {p01("BAR"), p01("FOO")},
     .decoder = {removing("FOO.P01", {"BAR.P01"})},
     .output = decoding("BAR") + decoding("FOO") + cleanUp + report("BAR FOO", "") +
         filesWritten("BAR.Pxx: BAR.BIN;FOO.Pxx: FOO.BIN") + deleted(1) + "{R}",
     .status = 0,
     .calls = {"BAR.P01", "FOO.P01"},
     .left = {"BAR.BIN", "FOO.BIN"}},
    {.name = "PartReplacedSinceTheDecodeStays", .args = {"/k"},
     .files = {partFile("FOO.P01", "FOO.TXT", 1, 2), partFile("FOO.P02", "FOO.TXT", 2, 2), p01("ZED")},
     .decoder = {outcome("ZED.P01", 0, {decoded("ZED.BIN"), [] { fake::File f = partFile("FOO.P02", "FOO.TXT", 2, 2);
                                                        f.content += "second version\r\n"; return f; }()})},
     .output = decoding("FOO") + decoding("ZED") + cleanUp + report("FOO ZED", "") +
         filesWritten("FOO.Pxx: FOO.TXT;ZED.Pxx: ZED.BIN") + deleted(2) + "{R}",
     .status = 0,
     .calls = {"FOO.P01", "ZED.P01"},
     .left = {"FOO.P02", "FOO.TXT", "ZED.BIN"}},
    // An end with 0 alone is no decode: without the original written the set has failed.
    {.name = "ZeroWithoutTheOriginalFails", .args = {"/k"},
     .files = {partFile("FOO.P01", "FOO.TXT", 1, 2), partFile("FOO.P02", "FOO.TXT", 2, 2)},
     .decoder = {writesNothing("FOO.P01")},
     .output = decoding("FOO") + notWritten("FOO") + cleanUp + report("", "FOO") + incomplete("FOO.TXT: 2 von 2 Teilen") +
         "{R}",
     .status = 0, .calls = {"FOO.P01"}, .left = {"FOO.P01", "FOO.P02"}},
    // A file under the original's name is never overwritten: the set is not handed over, and
    // nothing of it is deleted.
    {.name = "OriginalThereIsNotOverwritten", .args = {"/k"}, .files = {p01("FOO"), decoded("FOO.BIN", "mine\r\n")},
     .output = inTheWay("FOO", "FOO.BIN") + "\n" + findings(takenHeading, "FOO.Pxx: FOO.BIN") + "{R}", .status = 0,
     .left = {"FOO.BIN", "FOO.P01"}},
    // The file there has the set's length and its parts' stamp: the set was decoded before. No
    // decoder run; "/k" deletes its parts as after a decode.
    {.name = "OriginalOfThisSetIsDecodedBefore", .args = {"/k"},
     .files = {stampedPart("FOO.P01", "FOO.BIN", 1, 2), stampedPart("FOO.P02", "FOO.BIN", 2, 2),
      withStamp(decoded("FOO.BIN", std::string(6000, 'x')), 13, 9, 48)},
     .output = cleanUp + "\n" + findings(beforeHeading, "FOO.Pxx: FOO.BIN") + deleted(2) + "{R}", .status = 0,
     .left = {"FOO.BIN"}},
    // The same name and length with another stamp is another version: it stays, and so does the set.
    {.name = "AnotherVersionUnderTheNameStays", .args = {"/k"},
     .files = {stampedPart("FOO.P01", "FOO.BIN", 1, 1), withStamp(decoded("FOO.BIN", std::string(6000, 'x')), 13, 9, 50)},
     .output = inTheWay("FOO", "FOO.BIN") + "\n" + findings(takenHeading, "FOO.Pxx: FOO.BIN") + "{R}", .status = 0,
     .left = {"FOO.BIN", "FOO.P01"}},
    {.name = "LongNameCounts", .args = {"/k"},
     .files = {[] { fake::File f = p01("LOGBOO~1"); f.name = "LOGBOOK_.P01";
           f.content = " go_7+. 001 of 001 LOGBOOK_.DAT 0006000 (7PLUS v2.2)\r\n/LogBook_2024.Data////\r\n";
           return f; }()},
     .output = decoding("LOGBOOK_") + cleanUp + report("LOGBOOK_", "") + filesWritten("LOGBOOK_.Pxx: LogBook_2024.Data") +
         deleted(1) + "{R}",
     .status = 0, .calls = {"LOGBOOK_.P01"},
     .left = {"LogBook_2024.Data"}},
    // The edges of a decode. A part of another sending (another stamp) makes a set that the
    // decoder would decode into a mix of both: it is not handed over, nothing of it goes.
    {.name = "PartsOfTwoSendingsAreNotMixed", .args = {"/k"},
     .files = {stampedPart("FOO.P01", "FOO.BIN", 1, 2), [] { fake::File f = stampedPart("FOO.P02", "FOO.BIN", 2, 2);
                 const std::size_t at = f.content.find("5D966938"); f.content.replace(at, 8, "5D96693A"); return f; }()},
     .output = msg("FOO.Pxx wird nicht decodiert: seine Teile stammen von verschiedenen Sendungen des Files.") + cleanUp +
         report("", "FOO") + incomplete("FOO.BIN: 1 von 2 Teilen, es fehlt 002") + "{R}",
     .status = 0, .left = {"FOO.P01", "FOO.P02"}},
    // A file the decoder would open beside the first part that is no regular file (a FIFO holds
    // it up for ever, a device makes it spin): the set is not handed over.
    {.name = "ALaterPartThatIsNoFileHoldsNothingUp",
     .files = {partFile("FOO.P01", "FOO.BIN", 1, 2), [] { fake::File f = plainFile("FOO.p02"); f.special = true; return f; }()},
     .output = msg("FOO.Pxx wird nicht decodiert: FOO.p02 ist kein gewöhnliches File.") + report("", "FOO") +
         incomplete("FOO.BIN: 1 von 2 Teilen, es fehlt 002") + "{R}",
     .status = 0},
    // A metafile left without its index would send the decoder on a correction that fails for
    // ever: the set is named with what to delete.
    {.name = "AMetafileWithoutItsIndexIsNamed", .files = {p01("FOO"), plainFile("FOO.7mf")},
     .output = msg("FOO.Pxx wird nicht decodiert: FOO.7mf ist von einem abgebrochenen Lauf übrig. Erst löschen, dann "
                   "zwirb noch einmal starten.") +
         report("", "FOO") + incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0, .left = {"FOO.7mf", "FOO.P01"}},
    // A decoder ended by a signal leaves no metafile it made behind.
    {.name = "TheMetafileOfAnEndedRunIsRemoved", .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 2 * 256 + 9, {plainFile("FOO.7mf")})},
     .output = decoding("FOO") + report("", "FOO") + incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}", .status = 0,
     .calls = {"FOO.P01"}, .left = {"FOO.P01"}},
    // A decode that ends with 0 but wrote the original short (a full disk) is no decode: its
    // sources stay, and the short file, under a name that was free, goes.
    {.name = "AShortOriginalIsNoDecode", .args = {"/k"}, .files = {p01("FOO")},
     .decoder = {outcome("FOO.P01", 0, {decoded("FOO.BIN", std::string(4096, 'd'))})},
     .output = decoding("FOO") +
         msg("Decodierung von FOO.Pxx nicht erfolgreich: FOO.BIN ist kürzer als das Original (4096 von 6000 Bytes).") +
         msg("Das unvollständige File FOO.BIN wurde gelöscht.") + cleanUp + report("", "FOO") +
         incomplete("FOO.BIN: 1 von 1 Teilen") + "{R}",
     .status = 0, .calls = {"FOO.P01"}, .left = {"FOO.P01"}},
    // Names without an extension run to the first blank.
    {.name = "ExtensionlessTargetCorrected", .args = {"/k"},
     .files = {padded("README.P01", "README", 1, 1), correctionFile("README.COR", "README")},
     .output = correcting("README", "README.COR") + decoding("README") + cleanUp + report("README", "") +
         filesWritten("README.Pxx: README") + deleted(2) + "{R}",
     .status = 0,
     .calls = {"README.COR", "README.P01"}, .left = {"README"}},
    {.name = "ExtensionlessTargetIsNoOtherSet", .args = {"/k"},
     .files = {p01("LOG"), correctionFile("LOGQZX.COR", "LOGQZX")},
     .output = decoding("LOG") + cleanUp + report("LOG", "") + filesWritten("LOG.Pxx: LOG.BIN") + deleted(1) + "{R}",
     .status = 0, .calls = {"LOG.P01"}, .left = {"LOG.BIN", "LOGQZX.COR"}},
    // A correction that completes the set has decoded it: entered as decoded, not decoded again.
    {.name = "CorrectionCountsAsDecode", .args = {"/k"}, .files = {correctionFile("FOO.COR", "FOO.BIN"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 0, {decoded("FOO.BIN")})},
     .output = correcting("FOO", "FOO.COR") + cleanUp + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + deleted(2) +
         "{R}",
     .status = 0, .calls = {"FOO.COR"}, .left = {"FOO.BIN"}},
    {.name = "CorrectionDecodedUnderCDeletesNothing", .args = {"/c", "/k"},
     .files = {correctionFile("FOO.COR", "FOO.BIN"), p01("FOO")},
     .decoder = {outcome("FOO.COR", 0, {decoded("FOO.BIN")})},
     .output = correcting("FOO", "FOO.COR") + cleanUp + "{R}", .status = 0, .calls = {"FOO.COR"},
     .left = {"FOO.BIN", "FOO.COR", "FOO.P01"}},
    {.name = "CorrectionWithoutTheFileStillDecodes", .args = {"/k"},
     .files = {correctionFile("FOO.COR", "FOO.BIN"), p01("FOO")},
     .output = correcting("FOO", "FOO.COR") + decoding("FOO") + cleanUp + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") +
         deleted(2) + "{R}",
     .status = 0, .calls = {"FOO.COR", "FOO.P01"}, .left = {"FOO.BIN"}},
    // Names are shown with their control characters as "?"; the coder gets the real name.
    {.name = "NamedFileShownSafely", .args = {"mail\x1b]0;x\a\x1b[2J.txt"},
     .decoder = {outcome("mail\x1b]0;x\a\x1b[2J.txt", 0)},
     .output = msg("Extrahieren von 7Plus-Files aus mail?]0;x??[2J.txt") + msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     .status = exitSourceMissing, .calls = {"mail\x1b]0;x\a\x1b[2J.txt -x"}},
    {.name = "InvalidUtf8ShownSafely", .args = {"b\xc3\x28\xc2\x9b" "d.txt"},
     .output = msg("Extrahieren von 7Plus-Files aus b?(?d.txt") + msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     .status = exitSourceMissing,
     .calls = {"b\xc3\x28\xc2\x9b" "d.txt -x"}},
    // A named file that is there must be a regular file.
    {.name = "NamedDirectoryRefused", .args = {"mails"},
     .files = {[] { fake::File f = plainFile("mails"); f.directory = true; return f; }()},
     .output = msg("mails ist kein gewöhnliches File !\a"), .status = 6},
    {.name = "NamedDeviceRefused", .args = {"zero\x1b"},
     .files = {[] { fake::File f = plainFile("zero\x1b"); f.special = true; return f; }()},
     .output = msg("zero? ist kein gewöhnliches File !\a"), .status = 6},
};

class Exact : public ::testing::TestWithParam<RunCase> {};

TEST_P(Exact, OutputStatusCallsAndFilesLeft) { checkRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Exact, ::testing::ValuesIn(exactCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The directory lock and the decoder of the current directory, by the world they meet.
struct GuardCase {
    const char* name;
    platform::LockState lock;
    bool decoderHere;            // an executable 7plus in the current directory
    bool decoderForeign;         // ... owned by another and writable by others
    bool dirForeign;             // the directory is writable by others and not sticky
    bool linkedForeign = false;  // the decoder here is the user's link to another's file that
                                 // others may write
    std::string output;
    int status;
    std::vector<std::string> programs = {};
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

const std::string passedOver = msg(
    "7plus im aktuellen Verzeichnis wird übergangen, da es nicht Ihnen oder root gehört oder andere es ändern können.");

const GuardCase guardCases[] = {
    {.name = "LockTaken",
     .lock = platform::lockTaken,
     .decoderHere = false,
     .decoderForeign = false,
     .dirForeign = false,
     .output = decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .programs = {"/usr/bin/7plus"}},
    {.name = "AnotherRunHere",
     .lock = platform::lockBusy,
     .decoderHere = false,
     .decoderForeign = false,
     .dirForeign = false,
     .output = msg("In diesem Verzeichnis arbeitet schon ein anderer Lauf von Zwirbelhut !\a"),
     .status = 200},
    {.name = "NoLocksOnThisFileSystem",
     .lock = platform::lockRefused,
     .decoderHere = false,
     .decoderForeign = false,
     .dirForeign = false,
     .output = msg("Das Verzeichnis lässt sich nicht sperren, Zwirbelhut arbeitet ohne Sperre weiter.") +
               decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .programs = {"/usr/bin/7plus"}},
    {.name = "OwnDecoderHereTaken",
     .lock = platform::lockTaken,
     .decoderHere = true,
     .decoderForeign = false,
     .dirForeign = false,
     .output = decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .programs = {"7plus"}},
    {.name = "ForeignDecoderHerePassedOver",
     .lock = platform::lockTaken,
     .decoderHere = true,
     .decoderForeign = true,
     .dirForeign = false,
     .output = passedOver + decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .programs = {"/usr/bin/7plus"}},
    {.name = "DecoderInOpenDirectoryPassedOver",
     .lock = platform::lockTaken,
     .decoderHere = true,
     .decoderForeign = false,
     .dirForeign = true,
     .output = passedOver + decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .programs = {"/usr/bin/7plus"}},
    {.name = "OwnLinkToAForeignDecoderPassedOver",
     .lock = platform::lockTaken,
     .decoderHere = true,
     .decoderForeign = false,
     .dirForeign = false,
     .linkedForeign = true,
     .output = passedOver + decoding("FOO") + report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}",
     .status = 0,
     .programs = {"/usr/bin/7plus"}},
};

class Guards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guards, LockAndDecoder) {
    const GuardCase& c = GetParam();
    fake::World w;
    w.lock = c.lock;
    w.dirForeign = c.dirForeign;
    w.files = {p01("FOO")};
    if (c.decoderHere) {
        fake::File decoder = plainFile("7plus",
                                       "\x7f"
                                       "ELF");
        decoder.executable = true;
        decoder.foreign = c.decoderForeign;
        decoder.linkedForeign = c.linkedForeign;
        w.files.push_back(decoder);
    }
    fake::Outcome o = run(w);
    EXPECT_EQ(afterBanner(o), c.output);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.programs, c.programs);
}

INSTANTIATE_TEST_SUITE_P(Cases, Guards, ::testing::ValuesIn(guardCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
