// Runs over a fake directory of Linux names, listed by the same rules as on a real one: long
// names offered and decoded under their aliases, names that differ only in case as sets of
// their own, and the message when the room for aliases is used up.

#include <gtest/gtest.h>

#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// A file the decoder writes: stamped with the clock, so newer than everything older.
fake::File written(fake::File f) {
    f.stamp.year = 0;
    return f;
}

const std::string tooMany = msg("Zu viele Files mit langem Namen, weitere werden übergangen !");
const std::string cleanUp = msg("Erfolgreich decodierte Quellfiles werden gelöscht.");

const RunCase nameCases[] = {
    {.name = "LongNamesOfferedAndDecoded",
     .args = {"/g"},
     .files = {plainFile("DL1ABC-Nachricht-0001.txt"), plainFile("notes.text")},
     .decoder = {outcome("DL1ABC-Nachricht-0001.txt", 0,
                         {written(partFile("LogBook_2024.p01", "LOGBOOK.BIN")),
                          written(partFile("LogBook_2024.p02", "LOGBOOK.BIN"))})},
     .output = msg("Extrahieren von 7Plus-Files aus DL1ABC~1.TXT") +
               msg("Extrahieren von 7Plus-Files aus NOTES~1.TE~") + decoding("LOGBOO~1") +
               report("LOGBOO~1", "") + filesWritten("LOGBOO~1.Pxx: LOGBOOK.BIN") + "{R}",
     .status = 0,
     .calls = {"DL1ABC-Nachricht-0001.txt -x", "notes.text -x", "LogBook_2024.p01"}},
    {.name = "CaseTwinsAreTwoSets",
     .args = {"/k"},
     .files = {partFile("LOG.P01", "LOG.BIN", 1, 2), partFile("LOG.p02", "LOG.BIN", 2, 2),
               partFile("log.p01", "LOG.TXT", 1, 2), partFile("log.p02", "LOG.TXT", 2, 2)},
     .decoder = {outcome("log.p01", 11)},
     .output = decoding("LOG") + decoding("LOG~1") + msg("Decodierung von LOG~1.Pxx nicht erfolgreich.") +
               cleanUp + report("LOG", "LOG~1") + incomplete("LOG.TXT: 2 von 2 Teilen") +
               filesWritten("LOG.Pxx: LOG.BIN") + deleted(2) + "{R}",
     .status = 0,
     .calls = {"LOG.P01", "log.p01"},
     .left = {"LOG.BIN", "log.p01", "log.p02"}},
    {.name = "ShortenedExtensionIsNoPart",
     .files = {partFile("logbook.p01x", "LOGBOOK.BIN"), partFile("logbook.7plus", "LOGBOOK.BIN")},
     .output = nothingFound + "{R}",
     .status = 0},
};

class Names : public ::testing::TestWithParam<RunCase> {};

TEST_P(Names, OutputStatusCallsAndFilesLeft) { checkRun(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, Names, ::testing::ValuesIn(nameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the room for aliases: one message, at the first walk, and the run goes on with the files
// that are listed.
TEST(NamesPastTheRoom, MessageOnceAndTheRunGoesOn) {
    struct RoomCase {
        const char* what;
        std::size_t room;
    };
    const RoomCase cases[] = {{"the room of one alias", 1}};
    for (const auto& c : cases) {
        fake::World w;
        w.files = {plainFile("Long-Name-1.txt"), plainFile("Long-Name-2.txt"), p01("FOO"),
                   correctionFile("FOO.COR", "FOO.BIN")};
        w.aliasRoom = c.room;
        fake::Outcome o = run(w);
        EXPECT_EQ(afterBanner(o), tooMany + msg("Korrektur von FOO.Pxx mit FOO.COR") + decoding("FOO") +
                                      report("FOO", "") + filesWritten("FOO.Pxx: FOO.BIN") + "{R}")
            << c.what;
        EXPECT_EQ(o.status, 0) << c.what;
    }
}

}  // namespace
