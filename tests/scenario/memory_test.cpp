// The memory of a mailbox over two days in one fake directory: its bound, "/a", a state folder
// that cannot be written, and a set that waits for a part that comes with an old stamp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/scenario/harness.h"

using namespace scenario;

namespace {

// A part as the coder writes it, with the original's stamp in its last line.
fake::File stamped(const std::string& name, const std::string& original, int part, int parts) {
    fake::File f = partFile(name, original, part, parts);
    f.content += " stop_7+. (" + name + ") [5D966938]\r\n";
    return f;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

fake::World nextDay(fake::World world) {
    world.nextDay = true;
    world.clock.day++;
    world.decoder.clear();
    world.files.clear();
    return world;
}

// The memory keeps 4,096 mails, the oldest forgotten first: of 4,100 the next scan reads the
// first four again, and only those, and so on every day.
TEST(MemoryBound, TheOldestMailsAreForgottenFirst) {
    fake::World w;
    w.args = {"/g"};
    for (int i = 1; i <= 4100; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "M%04d.TXT", i);
        w.files.push_back(plainFile(name));
    }
    const fake::Outcome first = run(w);
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.calls.size(), 4100u);
    const fake::World day2 = nextDay(w);
    const fake::Outcome second = run(day2);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.calls,
              (std::vector<std::string>{"M0001.TXT -x", "M0002.TXT -x", "M0003.TXT -x", "M0004.TXT -x"}));
    EXPECT_EQ(count(second.transcript, "Unveränderte Mails übergangen: 4096\n"), 1u) << second.transcript;
    const fake::Outcome third = run(nextDay(day2));
    EXPECT_EQ(third.calls.size(), 4u);
}

// "/a" sets the memory aside: the mail and the file its set made are read again as if new, but
// that file is still never overwritten.
TEST(MemoryAside, DecodeAllReadsEverythingAndOverwritesNothing) {
    fake::World w;
    w.args = {"/g"};
    w.files = {plainFile("MAIL.TXT")};
    fake::DecoderRun extraction = outcome("MAIL.TXT", 0, {p01("FOO")});
    extraction.writes[0].stamp.year = 0;
    w.decoder = {extraction};
    const fake::Outcome first = run(w);
    ASSERT_EQ(first.calls, (std::vector<std::string>{"MAIL.TXT -x", "FOO.P01"}));
    fake::World again = nextDay(w);
    again.args = {"/g", "/a"};
    again.decoder = {extraction};
    const fake::Outcome second = run(again);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"MAIL.TXT -x", "FOO.BIN -x"}));
    EXPECT_EQ(count(second.transcript, "FOO.Pxx wird nicht decodiert: FOO.BIN steht schon da."), 1u)
        << second.transcript;
}

// A set that failed for want of a part is taken again once its files change, even where the part
// that came carries an old stamp; a set that waits unchanged is not.
TEST(MemoryWaiting, AWaitingSetIsTakenWhenItsFilesChange) {
    fake::World w;
    w.args = {"/t"};
    w.files = {withStamp(stamped("BIG.P01", "BIG.DAT", 1, 2), 10, 15)};
    w.decoder = {outcome("BIG.P01", 11)};
    ASSERT_EQ(run(w).calls, std::vector<std::string>{"BIG.P01"});
    fake::World unchanged = nextDay(w);
    EXPECT_TRUE(run(unchanged).calls.empty());
    fake::World completed = nextDay(unchanged);
    completed.files = {withStamp(stamped("BIG.P02", "BIG.DAT", 2, 2), 10, 15)};
    const fake::Outcome third = run(completed);
    EXPECT_EQ(third.calls, std::vector<std::string>{"BIG.P01"}) << third.transcript;
}

// A state folder that cannot be written is said once, at the end; the run is a good one.
TEST(MemoryUnwritable, SaidOnceAndTheRunGoesOn) {
    fake::World w;
    w.stateReadOnly = true;
    w.files = {stamped("FOO.P01", "FOO.BIN", 1, 1)};
    const fake::Outcome o = run(w);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.calls, std::vector<std::string>{"FOO.P01"});
    EXPECT_EQ(count(o.transcript, "Das Gedächtnis dieses Verzeichnisses lässt sich nicht schreiben"), 1u)
        << o.transcript;
}

}  // namespace
