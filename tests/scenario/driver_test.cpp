// Whole runs: start-up, closing messages, and which phases run under which options.

#include <gtest/gtest.h>

#include "tests/scenario/harness.h"

using namespace scenario;

// Runs a fake world with its defaults, cuts the first three lines from the transcript and checks
// their width, frame corners, name and version.
TEST(Banner, ThreeFramedLinesOf46Columns) {
    fake::World w;
    fake::Outcome o = run(w);
    // Skips the three bytes of "{L}", which would count as columns.
    std::string t = o.transcript.substr(3);
    auto columns = [](const std::string& s) {
        std::size_t n = 0;
        // Leaves out UTF-8 continuation bytes, so "╔" with its three bytes counts once.
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    std::string l1 = t.substr(0, t.find('\n'));
    t = t.substr(l1.size() + 1);
    std::string l2 = t.substr(0, t.find('\n'));
    t = t.substr(l2.size() + 1);
    std::string l3 = t.substr(0, t.find('\n'));
    EXPECT_EQ(columns(l1), 46u);
    EXPECT_EQ(columns(l2), 46u);
    EXPECT_EQ(columns(l3), 46u);
    EXPECT_EQ(l1.rfind("╔", 0), 0u);
    EXPECT_NE(l2.find("Zwirbelhut"), std::string::npos);
    EXPECT_NE(l2.find(ZWIRB_VERSION), std::string::npos);
    EXPECT_EQ(l3.rfind("╚", 0), 0u);
    EXPECT_EQ(o.transcript.rfind("{L}", 0), 0u);
}
