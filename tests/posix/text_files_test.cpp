// Text files on real files: line ends, code 26, long lines, the refill boundary, opening what is
// not a text file, the backend's slots, and last-write stamps as raw local times.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

// Comparing and printing stamps, found by the test macros next to DateTime.
namespace platform {
bool operator==(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.hundredths == b.hundredths;
}
std::ostream& operator<<(std::ostream& out, const DateTime& t) {
    return out << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute
               << ":" << t.second << "." << t.hundredths;
}
}  // namespace platform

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
    {"code 26 ends the text", "one\r\n\x1a" "after\r\n", {"one"}},
    {"line longer than 255", std::string(1000, 'a') + "\r\nnext", {a255, "next"}},
    // The first read takes 4096 bytes: the CR is its last byte, the LF the next read's first.
    {"CR LF across the refill", std::string(4095, 'a') + "\r\nb\n", {a255, "b"}},
    {"CR at the refill, then a line", std::string(4094, 'a') + "\n\r" + "b", {a255, "", "b"}},
    {"short lines across the refill", [] {
         std::string s;
         for (int i = 0; i < 1000; i++) s += "line\r\n";
         return s;
     }(), std::vector<std::string>(1000, "line")},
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
        {"SUB", EISDIR},
        {"sub", EISDIR},
        {".", EISDIR},
        {"MISSING.TXT", ENOENT},
        {"fine.txt/x", ENOTDIR},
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
    int lowestFree = open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    platform::TextFile file{};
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

class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* before = std::getenv("TZ");
        had_ = before != nullptr;
        if (had_) before_ = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (had_) {
            setenv("TZ", before_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool had_ = false;
    std::string before_;
};

struct StampCase {
    const char* zone;
    std::time_t when;
    platform::DateTime local;
};

const StampCase stampCases[] = {
    {"UTC0", 0, {1970, 1, 1, 0, 0, 0, 0}},
    {"<+01>-1", 0, {1970, 1, 1, 1, 0, 0, 0}},
    {"<-05>5", 0, {1969, 12, 31, 19, 0, 0, 0}},
    {"UTC0", 315532799, {1979, 12, 31, 23, 59, 59, 0}},
    {"UTC0", 4354819198, {2107, 12, 31, 23, 59, 58, 0}},
    {"UTC0", 4417977600, {2110, 1, 1, 0, 0, 0, 0}},
    {"<+02>-2", 4417977600, {2110, 1, 1, 2, 0, 0, 0}},
};

TEST(TextFiles, StampIsRawLocalLastWriteTime) {
    TempDir dir;
    writeFile(dir.at("stamp.txt"), "x\n");
    InDirectory in(dir.path());
    for (const auto& c : stampCases) {
        TimeZone zone(c.zone);
        struct timespec times[2] = {{c.when, 500000000}, {c.when, 999999999}};
        ASSERT_EQ(utimensat(AT_FDCWD, "stamp.txt", times, 0), 0);
        platform::TextFile file{};
        ASSERT_EQ(platform::textOpen("STAMP.TXT", &file), 0);
        platform::DateTime stamp{};
        EXPECT_EQ(platform::textStamp(&file, &stamp), 0);
        EXPECT_EQ(stamp, c.local) << c.zone << " " << c.when;
        platform::textClose(&file);
    }
}

TEST(TextFiles, ClockIsLocalTimeNow) {
    for (const char* zone : {"UTC0", "<+05>-5"}) {
        TimeZone tz(zone);
        std::time_t before = std::time(nullptr);
        platform::DateTime now{};
        platform::clockNow(&now);
        std::time_t after = std::time(nullptr);
        struct tm t {};
        t.tm_year = now.year - 1900;
        t.tm_mon = now.month - 1;
        t.tm_mday = now.day;
        t.tm_hour = now.hour;
        t.tm_min = now.minute;
        t.tm_sec = now.second;
        t.tm_isdst = -1;
        std::time_t back = mktime(&t);
        EXPECT_GE(back, before) << zone;
        EXPECT_LE(back, after) << zone;
        EXPECT_GE(now.hundredths, 0);
        EXPECT_LE(now.hundredths, 99);
    }
}

}  // namespace
