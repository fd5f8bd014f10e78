// Text files on real files: line ends, code 26, long lines, the refill boundary, opening what is
// not a text file, the backend's slots, and last-write stamps to the nanosecond.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/text_files.h"
#include "test_support.h"

namespace {

using zwirb_test::InDirectory;
using zwirb_test::TempDir;
using zwirb_test::writeFile;

// Reads the whole file as the logic does: ask whether at end, then read a line.
std::vector<std::string> readLines(const char* name, int* err) {
    std::vector<std::string> lines;
    platform::TextFile file{};
    *err = platform::textOpen(name, &file);
    if (*err != 0) return lines;
    for (;;) {
        bool atEnd = false;
        *err = platform::textAtEnd(&file, &atEnd);
        if (*err != 0 || atEnd) break;
        char line[256];
        std::size_t length = 0;
        *err = platform::textReadLine(&file, line, sizeof line, &length);
        if (*err != 0) break;
        lines.emplace_back(line, length);
    }
    int closeErr = platform::textClose(&file);
    if (*err == 0) *err = closeErr;
    return lines;
}

struct FileCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

const std::string a255(255, 'a');

const FileCase fileCases[] = {
    {"LF", "one\ntwo\n", {"one", "two"}},
    {"CR", "one\rtwo\r", {"one", "two"}},
    {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
    {"empty file", "", {}},
    {"no final line end", "one\r\ntwo", {"one", "two"}},
    {"code 26 ends the text",
     "one\r\n\x1a"
     "after\r\n",
     {"one"}},
    {"line longer than 255", std::string(1000, 'a') + "\r\nnext", {a255, "next"}},
    // The first read takes 4096 bytes: the CR is its last byte, the LF the next read's first.
    {"CR LF across the refill", std::string(4095, 'a') + "\r\nb\n", {a255, "b"}},
    {"CR at the refill, then a line", std::string(4094, 'a') + "\n\r" + "b", {a255, "", "b"}},
    {"short lines across the refill",
     [] {
         std::string s;
         for (int i = 0; i < 1000; i++) s += "line\r\n";
         return s;
     }(),
     std::vector<std::string>(1000, "line")},
};

TEST(TextFiles, ReadsLines) {
    TempDir dir;
    InDirectory in(dir.path());
    for (const auto& c : fileCases) {
        writeFile("case.txt", c.bytes);
        int err = -1;
        EXPECT_EQ(readLines("CASE.TXT", &err), c.lines) << c.what;
        EXPECT_EQ(err, 0) << c.what;
    }
}

TEST(TextFiles, OpeningFailsWithoutHarm) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    writeFile(dir.at("secret.txt"), "x", 0000);
    writeFile(dir.at("fine.txt"), "fine\n");
    InDirectory in(dir.path());
    struct OpenCase {
        const char* name;
        int err;
    };
    std::vector<OpenCase> openCases = {
        {"SUB", EISDIR}, {"sub", EISDIR}, {".", EISDIR}, {"MISSING.TXT", ENOENT}, {"fine.txt/x", ENOTDIR},
    };
    // Root reads any file, whatever its mode.
    if (geteuid() != 0) openCases.push_back({"secret.txt", EACCES});
    for (const auto& c : openCases) {
        platform::TextFile file{7};
        EXPECT_EQ(platform::textOpen(c.name, &file), c.err) << c.name;
        bool atEnd = false;
        EXPECT_EQ(platform::textAtEnd(&file, &atEnd), EBADF) << c.name;
    }
    // The failures above took no slot: all slots still open, one more does not.
    std::vector<platform::TextFile> files(4);
    for (auto& f : files) EXPECT_EQ(platform::textOpen("FINE.TXT", &f), 0);
    platform::TextFile extra{};
    EXPECT_EQ(platform::textOpen("FINE.TXT", &extra), EMFILE);
    for (auto& f : files) EXPECT_EQ(platform::textClose(&f), 0);
    EXPECT_EQ(platform::textClose(&files[0]), EBADF);
    int err = -1;
    EXPECT_EQ(readLines("fine.txt", &err), std::vector<std::string>{"fine"});
}

TEST(TextFiles, ReadErrorComesBack) {
    // A directory put behind the open file's descriptor cannot be read: EISDIR from read(2).
    TempDir dir;
    writeFile(dir.at("f.txt"), "x\n");
    InDirectory in(dir.path());
    // A first open, so that whatever the backend keeps open for finding names is open already.
    platform::TextFile file{};
    ASSERT_EQ(platform::textOpen("f.txt", &file), 0);
    ASSERT_EQ(platform::textClose(&file), 0);
    int lowestFree = open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    ASSERT_EQ(platform::textOpen("f.txt", &file), 0);
    int fd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(dup2(fd, lowestFree), lowestFree);
    close(fd);
    bool atEnd = false;
    EXPECT_EQ(platform::textAtEnd(&file, &atEnd), EISDIR);
    char line[256];
    std::size_t length = 0;
    EXPECT_EQ(platform::textReadLine(&file, line, sizeof line, &length), EISDIR);
    EXPECT_EQ(platform::textClose(&file), 0);
}

// Stamps are the file's own, to the nanosecond, whatever the time zone.
TEST(TextFiles, StampIsTheLastWriteTimeInNanoseconds) {
    TempDir dir;
    writeFile(dir.at("stamp.txt"), "x\n");
    InDirectory in(dir.path());
    const struct timespec cases[] = {
        {0, 0}, {315532799, 1}, {1766400000, 999999999}, {4417977600, 500000000}};
    for (const auto& when : cases) {
        struct timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, "stamp.txt", times, 0), 0);
        platform::TextFile file{};
        ASSERT_EQ(platform::textOpen("STAMP.TXT", &file), 0);
        platform::Moment stamp = -1;
        EXPECT_EQ(platform::textStamp(&file, &stamp), 0);
        EXPECT_EQ(stamp, static_cast<platform::Moment>(when.tv_sec) * 1000000000LL + when.tv_nsec);
        platform::textClose(&file);
    }
}

// The stamping clock is the one files are stamped with: a file written after it never looks
// older, and one written a tick before it does. A file written before the fine clock was read
// never looks newer.
TEST(TextFiles, StampClockIsTheStampingClock) {
    TempDir dir;
    InDirectory in(dir.path());
    for (int i = 0; i < 200; i++) {
        const platform::Moment start = platform::stampClockNow();
        writeFile(dir.at("after.txt"), "x\n");
        const platform::Moment fine = platform::clockNow();
        platform::TextFile file{};
        ASSERT_EQ(platform::textOpen("after.txt", &file), 0);
        platform::Moment stamp = 0;
        ASSERT_EQ(platform::textStamp(&file, &stamp), 0);
        platform::textClose(&file);
        ASSERT_GE(stamp, start) << "round " << i;
        ASSERT_LE(stamp, fine) << "round " << i;
    }
    writeFile(dir.at("before.txt"), "x\n");
    usleep(30000);
    platform::Moment start = platform::stampClockNow();
    platform::TextFile file{};
    ASSERT_EQ(platform::textOpen("before.txt", &file), 0);
    platform::Moment stamp = 0;
    ASSERT_EQ(platform::textStamp(&file, &stamp), 0);
    platform::textClose(&file);
    EXPECT_LT(stamp, start);
    EXPECT_EQ(platform::stampStep("."), 1);
}

}  // namespace
