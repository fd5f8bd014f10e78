// What "/k" may delete and what counts as decoded: only the files a decoder run read, still the
// same files; never the decoded file; a part only of its own set; an end with 0 only with the
// original written. And the guards around a run: one run per directory, regular files only, the
// decoder of the current directory, names shown safely.

#include <gtest/gtest.h>

#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

const std::string cleanUp = msg("Erfolgreich decodierte Quellfiles werden gelöscht.");
std::string correcting(const std::string& base, const std::string& cor) {
    return msg("Korrektur von " + base + ".Pxx mit " + cor);
}
std::string notWritten(const std::string& base) {
    return msg("Decodierung von " + base + ".Pxx nicht erfolgreich: 7PLUS hat kein decodiertes File geschrieben.");
}
fake::DecoderRun writesNothing(const std::string& arg) {
    fake::DecoderRun r = outcome(arg, 0);
    r.writesOriginal = false;
    return r;
}
fake::DecoderRun removing(const std::string& arg, std::vector<std::string> gone, std::vector<fake::File> writes = {}) {
    fake::DecoderRun r = outcome(arg, 0, std::move(writes));
    r.removes = std::move(gone);
    if (r.writes.empty()) r.writesOriginal = true;
    return r;
}
fake::File decoded(const std::string& name, const std::string& content = "decoded\r\n") {
    return plainFile(name, content);
}
fake::File padded(const std::string& name, const std::string& original, int part, int parts) {
    // The coder pads the name field with blanks; a name without "." runs to its first blank.
    fake::File f;
    f.name = name;
    char header[96];
    std::snprintf(header, sizeof header, " go_7+. %03d of %03d %-12s 0020000 0FFF 126 (7PLUS v2.2)\r\n", part, parts,
                  original.c_str());
    f.content = std::string(header) + "code line\r\n";
    return f;
}

const RunCase exactCases[] = {
    // The decoded file is never a source, whatever its name and content: here it is named like a
    // part and quotes a part of another set.
    {"DecodedFileNamedLikeAPartStays", {"/k"},
     {partFile("LOG.P01", "LOG.P05", 1, 2), partFile("LOG.P02", "LOG.P05", 2, 2)}, {},
     {outcome("LOG.P01", 0, {partFile("LOG.P05", "OTHER.DAT", 1, 1)})},
     decoding("LOG") + cleanUp + report("LOG", "") + "{R}", 0, {"LOG.P01"}, {"LOG.P05"}},
    // The original's name is that of part 2 of its own set: the decoded file takes its place.
    {"DecodedFileInPlaceOfAPartStays", {"/k"},
     {partFile("LOG.P01", "LOG.P02", 1, 2), partFile("LOG.P02", "LOG.P02", 2, 2)}, {},
     {outcome("LOG.P01", 0, {decoded("LOG.P02")})},
     decoding("LOG") + cleanUp + report("LOG", "") + "{R}", 0, {"LOG.P01"}, {"LOG.P02"}},
    // A part belongs to the set only by its header line: the same original, the same count, a
    // number within it.
    {"StrayPartsStay", {"/k"},
     {partFile("FOO.P01", "FOO.TXT", 1, 2), partFile("FOO.P02", "FOO.TXT", 2, 2), partFile("FOO.P03", "FOO.TXT", 3, 3),
      partFile("FOO.P04", "BAR.TXT", 4, 4), plainFile("FOO.P05", "no header\r\n")},
     {}, {}, decoding("FOO") + cleanUp + report("FOO", "") + "{R}", 0, {"FOO.P01"},
     {"FOO.P03", "FOO.P04", "FOO.P05", "FOO.TXT"}},
    // Files that another program deletes or writes while the run goes on.
    {"GoneBeforeTheCleanupIsPassedOver", {"/k"}, {p01("BAR"), p01("FOO")}, {},
     {removing("FOO.P01", {"BAR.P01"})},
     decoding("BAR") + decoding("FOO") + cleanUp + report("BAR FOO", "") + "{R}", 0, {"BAR.P01", "FOO.P01"},
     {"BAR.BIN", "FOO.BIN"}},
    {"PartReplacedSinceTheDecodeStays", {"/k"},
     {partFile("FOO.P01", "FOO.TXT", 1, 2), partFile("FOO.P02", "FOO.TXT", 2, 2), p01("ZED")}, {},
     {outcome("ZED.P01", 0, {decoded("ZED.BIN"), [] { fake::File f = partFile("FOO.P02", "FOO.TXT", 2, 2);
                                                        f.content += "second version\r\n"; return f; }()})},
     decoding("FOO") + decoding("ZED") + cleanUp + report("FOO ZED", "") + "{R}", 0, {"FOO.P01", "ZED.P01"},
     {"FOO.P02", "FOO.TXT", "ZED.BIN"}},
    // An end with 0 alone is no decode: without the original written the set has failed.
    {"ZeroWithoutTheOriginalFails", {"/k"}, {partFile("FOO.P01", "FOO.TXT", 1, 2), partFile("FOO.P02", "FOO.TXT", 2, 2)},
     {}, {writesNothing("FOO.P01")},
     decoding("FOO") + notWritten("FOO") + cleanUp + report("", "FOO") + "{R}", 0, {"FOO.P01"},
     {"FOO.P01", "FOO.P02"}},
    {"OriginalThereBeforeIsNoProof", {"/k"}, {p01("FOO"), decoded("FOO.BIN")}, {}, {writesNothing("FOO.P01")},
     decoding("FOO") + notWritten("FOO") + cleanUp + report("", "FOO") + "{R}", 0, {"FOO.P01"},
     {"FOO.BIN", "FOO.P01"}},
    {"OriginalReplacedCounts", {"/k"}, {p01("FOO"), decoded("FOO.BIN", "old\r\n")}, {},
     {outcome("FOO.P01", 0, {decoded("FOO.BIN")})},
     decoding("FOO") + cleanUp + report("FOO", "") + "{R}", 0, {"FOO.P01"}, {"FOO.BIN"}},
    {"RenamedDollarFormCounts", {"/k"}, {p01("FOO"), decoded("FOO.BIN", "mine\r\n")}, {},
     {outcome("FOO.P01", 0, {decoded("FOO$1.BIN")})},
     decoding("FOO") + cleanUp + report("FOO", "") + "{R}", 0, {"FOO.P01"}, {"FOO$1.BIN", "FOO.BIN"}},
    {"LongNameCounts", {"/k"},
     {[] { fake::File f = p01("LOGBOO~1"); f.name = "LOGBOOK_.P01";
           f.content = " go_7+. 001 of 001 LOGBOOK_.DAT 0006000 (7PLUS v2.2)\r\n/LogBook_2024.Data////\r\n";
           return f; }()},
     {}, {}, decoding("LOGBOOK_") + cleanUp + report("LOGBOOK_", "") + "{R}", 0, {"LOGBOOK_.P01"},
     {"LogBook_2024.Data"}},
    // Names without an extension run to the first blank.
    {"ExtensionlessTargetCorrected", {"/k"},
     {padded("README.P01", "README", 1, 1), correctionFile("README.COR", "README")}, {}, {},
     correcting("README", "README.COR") + decoding("README") + cleanUp + report("README", "") + "{R}", 0,
     {"README.COR", "README.P01"}, {"README"}},
    {"ExtensionlessTargetIsNoOtherSet", {"/k"}, {p01("LOG"), correctionFile("LOGQZX.COR", "LOGQZX")}, {}, {},
     decoding("LOG") + cleanUp + report("LOG", "") + "{R}", 0, {"LOG.P01"}, {"LOG.BIN", "LOGQZX.COR"}},
    // A correction that completes the set has decoded it: entered as decoded, not decoded again.
    {"CorrectionCountsAsDecode", {"/k"}, {correctionFile("FOO.COR", "FOO.BIN"), p01("FOO")}, {},
     {outcome("FOO.COR", 0, {decoded("FOO.BIN")})},
     correcting("FOO", "FOO.COR") + cleanUp + report("FOO", "") + "{R}", 0, {"FOO.COR"}, {"FOO.BIN"}},
    {"CorrectionDecodedUnderCDeletesNothing", {"/c", "/k"}, {correctionFile("FOO.COR", "FOO.BIN"), p01("FOO")}, {},
     {outcome("FOO.COR", 0, {decoded("FOO.BIN")})},
     correcting("FOO", "FOO.COR") + cleanUp + "{R}", 0, {"FOO.COR"}, {"FOO.BIN", "FOO.COR", "FOO.P01"}},
    {"CorrectionWithoutTheFileStillDecodes", {"/k"}, {correctionFile("FOO.COR", "FOO.BIN"), p01("FOO")}, {}, {},
     correcting("FOO", "FOO.COR") + decoding("FOO") + cleanUp + report("FOO", "") + "{R}", 0,
     {"FOO.COR", "FOO.P01"}, {"FOO.BIN"}},
    // Names are shown with their control characters as "?"; the coder gets the real name.
    {"NamedFileShownSafely", {"mail\x1b]0;x\a\x1b[2J.txt"}, {}, {}, {outcome("mail\x1b]0;x\a\x1b[2J.txt", 0)},
     msg("Extrahieren von 7Plus-Files aus mail?]0;x??[2J.txt") + msg("Keine Files zum Decodieren extrahiert !") + "{R}",
     0, {"mail\x1b]0;x\a\x1b[2J.txt -x"}},
    {"InvalidUtf8ShownSafely", {"b\xc3\x28\xc2\x9b" "d.txt"}, {}, {}, {},
     msg("Extrahieren von 7Plus-Files aus b?(?d.txt") + msg("Keine Files zum Decodieren extrahiert !") + "{R}", 0,
     {"b\xc3\x28\xc2\x9b" "d.txt -x"}},
    // A named file that is there must be a regular file.
    {"NamedDirectoryRefused", {"mails"}, {[] { fake::File f = plainFile("mails"); f.directory = true; return f; }()},
     {}, {}, msg("mails ist kein gewöhnliches File !\a"), 6, {}},
    {"NamedDeviceRefused", {"zero\x1b"}, {[] { fake::File f = plainFile("zero\x1b"); f.special = true; return f; }()},
     {}, {}, msg("zero? ist kein gewöhnliches File !\a"), 6, {}},
};

class Exact : public ::testing::TestWithParam<RunCase> {};

TEST_P(Exact, OutputStatusCallsAndFilesLeft) { checkRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Exact, ::testing::ValuesIn(exactCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The directory lock and the decoder of the current directory, by the world they meet.
struct GuardCase {
    const char* name;
    platform::LockState lock;
    bool decoderHere;      // an executable 7plus in the current directory
    bool decoderForeign;   // ... owned by another and writable by others
    bool dirForeign;       // the directory is writable by others and not sticky
    std::string output;
    int status;
    std::vector<std::string> programs;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

const std::string passedOver =
    msg("7plus im aktuellen Verzeichnis wird übergangen, da es nicht Ihnen oder root gehört oder andere es ändern können.");

const GuardCase guardCases[] = {
    {"LockTaken", platform::lockTaken, false, false, false, decoding("FOO") + report("FOO", "") + "{R}", 0,
     {"/usr/bin/7plus"}},
    {"AnotherRunHere", platform::lockBusy, false, false, false,
     msg("In diesem Verzeichnis arbeitet schon ein anderer Lauf von Zwirbelhut !\a"), 200, {}},
    {"NoLocksOnThisFileSystem", platform::lockRefused, false, false, false,
     msg("Das Verzeichnis lässt sich nicht sperren, Zwirbelhut arbeitet ohne Sperre weiter.") + decoding("FOO") +
         report("FOO", "") + "{R}",
     0, {"/usr/bin/7plus"}},
    {"OwnDecoderHereTaken", platform::lockTaken, true, false, false, decoding("FOO") + report("FOO", "") + "{R}", 0,
     {"7plus"}},
    {"ForeignDecoderHerePassedOver", platform::lockTaken, true, true, false,
     passedOver + decoding("FOO") + report("FOO", "") + "{R}", 0, {"/usr/bin/7plus"}},
    {"DecoderInOpenDirectoryPassedOver", platform::lockTaken, true, false, true,
     passedOver + decoding("FOO") + report("FOO", "") + "{R}", 0, {"/usr/bin/7plus"}},
};

class Guards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guards, LockAndDecoder) {
    const GuardCase& c = GetParam();
    fake::World w;
    w.lock = c.lock;
    w.dirForeign = c.dirForeign;
    w.files = {p01("FOO")};
    if (c.decoderHere) {
        fake::File decoder = plainFile("7plus", "\x7f" "ELF");
        decoder.executable = true;
        decoder.foreign = c.decoderForeign;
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
