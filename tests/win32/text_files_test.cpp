// Text files on real files: lines through the shared reader, the open slots, stamps in UTC at
// the file system's full resolution, the clock against the stamps, and the stamp step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_files.h"
#include "test_support.h"

namespace {

using win_test::InDirectory;
using win_test::TempDir;
using win_test::writeFile;

std::vector<std::string> linesOf(const char* name) {
    platform::TextFile file{};
    if (platform::textOpen(name, &file) != 0) return {"error"};
    std::vector<std::string> lines;
    bool atEnd = false;
    while (platform::textAtEnd(&file, &atEnd) == 0 && !atEnd) {
        char line[256];
        std::size_t length = 0;
        if (platform::textReadLine(&file, line, sizeof line, &length) != 0) break;
        lines.emplace_back(line, length);
    }
    platform::textClose(&file);
    return lines;
}

TEST(TextFiles, LinesAndTheEndOfText) {
    TempDir dir;
    writeFile(dir.at("mail.txt"),
              "one\r\ntwo\nthree\rfour\r\n\x1a"
              "after the end\r\n");
    writeFile(dir.at("long.txt"), std::string(300, 'x') + "\r\nnext\r\n");
    InDirectory in(dir.path());
    EXPECT_EQ(linesOf("MAIL.TXT"), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(linesOf("long.txt"), (std::vector<std::string>{std::string(255, 'x'), "next"}));
}

TEST(TextFiles, OpenFailuresAndSlots) {
    TempDir dir;
    writeFile(dir.at("a.txt"), "a\r\n");
    CreateDirectoryW(win_test::wide(dir.at("sub")).c_str(), nullptr);
    InDirectory in(dir.path());
    platform::TextFile file{};
    EXPECT_EQ(platform::textOpen("MISSING.TXT", &file), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::textOpen("missing\\a.txt", &file), ERROR_PATH_NOT_FOUND);
    EXPECT_NE(platform::textOpen("SUB", &file), 0);
    platform::TextFile open[4];
    for (auto& f : open) ASSERT_EQ(platform::textOpen("A.TXT", &f), 0);
    EXPECT_EQ(platform::textOpen("A.TXT", &file), ERROR_TOO_MANY_OPEN_FILES);
    for (auto& f : open) EXPECT_EQ(platform::textClose(&f), 0);
    EXPECT_EQ(platform::textClose(&open[0]), ERROR_INVALID_HANDLE);
    // Open for reading, the file can still be deleted by the decoder.
    ASSERT_EQ(platform::textOpen("A.TXT", &file), 0);
    EXPECT_TRUE(DeleteFileW(win_test::wide(dir.at("a.txt")).c_str()));
    platform::textClose(&file);
}

// 2026-12-22 10:20:30.1234567 UTC in the file system's 100 ns steps since 1601, and in
// nanoseconds since 1970.
constexpr unsigned long long stampFileTime = 134424084301234567ULL;
constexpr platform::Moment stampMoment = 1797934830123456700LL;

TEST(TextFiles, StampsInUtcAtFullResolution) {
    TempDir dir;
    writeFile(dir.at("foo.p01"), "x");
    win_test::setWriteTime(dir.at("foo.p01"), stampFileTime);
    InDirectory in(dir.path());
    platform::TextFile file{};
    ASSERT_EQ(platform::textOpen("FOO.P01", &file), 0);
    platform::Moment stamp = 0;
    EXPECT_EQ(platform::textStamp(&file, &stamp), 0);
    platform::textClose(&file);
    EXPECT_EQ(stamp, stampMoment);
}

// A file written after the stamping clock was read never has an older stamp; and both clocks
// are the system's UTC time.
TEST(TextFiles, ClockAgainstStamps) {
    TempDir dir;
    InDirectory in(dir.path());
    for (int i = 0; i < 50; i++) {
        const platform::Moment before = platform::stampClockNow();
        writeFile(dir.at("new.txt"), "x");
        platform::TextFile file{};
        ASSERT_EQ(platform::textOpen("NEW.TXT", &file), 0);
        platform::Moment stamp = 0;
        platform::textStamp(&file, &stamp);
        platform::textClose(&file);
        // Windows stamps files from the clock the program reads; under Wine the host stamps them
        // from its coarse clock, which lags by up to one tick (at most 10 ms).
        ASSERT_GE(stamp, before - 10000000LL) << i;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const long long systemNs =
        static_cast<long long>(
            ((static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
            116444736000000000ULL) *
        100;
    EXPECT_LT(std::llabs(platform::clockNow() - systemNs), 2000000000LL);
    EXPECT_LT(std::llabs(platform::stampClockNow() - systemNs), 2000000000LL);
    EXPECT_EQ(platform::stampStep(dir.path().c_str()), 1);
    EXPECT_EQ(platform::stampStep((dir.path() + "\\").c_str()), 1);
}

}  // namespace
