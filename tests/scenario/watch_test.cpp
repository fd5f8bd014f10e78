// A watch ("/w") over the fake directory, whose clock moves only while the program waits: what
// comes when, and what the watch says then. The settle time, the listing where the system reports
// nothing (said once), an incomplete set that waits without a word, and Esc at the terminal.

#include <gtest/gtest.h>

#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

const std::string kWatching = msg("Zwirbelhut beobachtet dieses Verzeichnis, Ruhezeit 2 s.");
const std::string kBlind =
    msg("Dieses Verzeichnis meldet keine Änderungen: Zwirbelhut sieht alle 10 Sekunden nach.");

std::size_t count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
    return n;
}

fake::World watching(std::vector<fake::Arrival> arrivals) {
    fake::World w;
    w.args = {"/w"};
    w.arrivals = std::move(arrivals);
    return w;
}

// Parts that come within the settle time of each other are decoded together, once the directory
// has been quiet for it: 2 s after the last part (the clock begins at 10:20:30).
TEST(Watch, SetDecodedOnceTheDirectoryIsQuiet) {
    const fake::Outcome o =
        run(watching({{.afterMs = 1000, .files = {partFile("FOO.P01", "FOO.BIN", 1, 2)}},
                      {.afterMs = 1500, .files = {partFile("FOO.P02", "FOO.BIN", 2, 2)}}}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.calls, std::vector<std::string>{"FOO.P01"});
    const std::string out = afterBanner(o);
    EXPECT_EQ(out.substr(0, out.find(kWatching) + kWatching.size()), "2026-12-22 10:20:30\n" + kWatching);
    EXPECT_NE(out.find("2026-12-22 10:20:34\n" + decoding("FOO")), std::string::npos) << out;
    EXPECT_NE(out.find(msg("Beobachtung beendet: 1 Set decodiert.") + "{R}"), std::string::npos) << out;
}

// An incomplete set waits: no decoder run, no word, until the summary names what it lacks.
TEST(Watch, IncompleteSetWaitsWithoutAWord) {
    const fake::Outcome o =
        run(watching({{.afterMs = 1000, .files = {partFile("FOO.P01", "FOO.BIN", 1, 3)}},
                      {.afterMs = 5000, .files = {partFile("FOO.P03", "FOO.BIN", 3, 3)}}}));
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.calls.empty());
    const std::string out = afterBanner(o);
    const std::string summary = msg("Beobachtung beendet: 0 Sets decodiert.") +
                                "Es warten noch:\n{H}  FOO.BIN: 2 von 3 Teilen, es fehlt 002\n{L}\n{R}";
    EXPECT_EQ(out.substr(out.find(kWatching) + kWatching.size()), "2026-12-22 10:20:38\n" + summary) << out;
}

// Where the system reports no changes the directory is listed every 10 s, said once; a set that
// came meanwhile is decoded at the next listing.
TEST(Watch, BlindDirectoryListedEveryTenSeconds) {
    fake::World w = watching({{.afterMs = 3000, .files = {p01("FOO")}}, {.afterMs = 45000, .stop = true}});
    w.watchSeesAll = false;
    const fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.calls, std::vector<std::string>{"FOO.P01"});
    const std::string out = afterBanner(o);
    EXPECT_EQ(count(out, kBlind), 1u) << out;
    EXPECT_NE(out.find(kWatching + kBlind + "2026-12-22 10:20:40\n" + decoding("FOO")), std::string::npos)
        << out;
}

// More new sets than a batch's log holds: the first batch ends at its bound, the next takes the
// rest, and the watch goes on.
TEST(Watch, FullLogEndsTheBatchNotTheWatch) {
    std::vector<fake::File> sets;
    for (int n = 0; n < 300; n++) {
        char base[8];
        std::snprintf(base, sizeof base, "S%03d", n);
        // Stamped, as every sending is, so that the memory knows each set once it is decoded.
        fake::File part = p01(base);
        part.content += std::string(" stop_7+. (") + base + ".P01) [5D966938]\r\n";
        sets.push_back(part);
    }
    const fake::Outcome o = run(watching({{.afterMs = 1000, .files = sets}}));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.calls.size(), 300u);
    const std::string out = afterBanner(o);
    EXPECT_EQ(count(out, "Maximal 255 Files können bearbeitet werden !"), 1u);
    EXPECT_EQ(count(out, "Die übrigen Files kommen im nächsten Durchgang dran."), 1u);
    EXPECT_NE(out.find(msg("Beobachtung beendet: 300 Sets decodiert.")), std::string::npos)
        << out.substr(out.size() - 300);
}

// At the terminal Esc ends the watch, and /s and /m are taken there.
TEST(Watch, EscAtTheTerminal) {
    fake::World w = watching({{.afterMs = 1000, .key = keyEscCode}});
    w.args = {"/w", "/s", "/m"};
    w.terminal = true;
    const fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(afterBanner(o), "2026-12-22 10:20:30\n" + kWatching + "2026-12-22 10:20:31\n" +
                                  msg("Beobachtung beendet: 0 Sets decodiert.") + "{R}");
}

// Without a terminal a watch asks nothing: /s and /m are refused before anything else.
TEST(Watch, QuestionsRefusedWithoutATerminal) {
    fake::World w = watching({});
    w.args = {"/w", "/m"};
    const fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 6);
    EXPECT_EQ(afterBanner(o),
              msg("Ohne Terminal fragt Zwirbelhut nichts: /s und /m gehen mit /w nur am Terminal !\a"));
}

}  // namespace
