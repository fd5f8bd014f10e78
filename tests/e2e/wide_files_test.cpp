// A whole run over a folder that holds a file larger than 2 GiB (sparse, so it takes no room)
// and files stamped in 2040, past the end of a 32-bit time: zwirb takes their sizes and stamps
// as they are on every system it is built for, the 32-bit ones (armhf) included.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kBigSize = std::uintmax_t{3} << 30;  // 3 GiB

// 15 June 2040, 12:00:00 local time, as a file's time and as the coder's DOS stamp.
std::tm lateTime() {
    std::tm t{};
    t.tm_year = 2040 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return t;
}

std::string lateDosStamp() {
    const std::tm t = lateTime();
    const unsigned long stamp = (static_cast<unsigned long>(t.tm_year + 1900 - 1980) << 25) |
                                (static_cast<unsigned long>(t.tm_mon + 1) << 21) |
                                (static_cast<unsigned long>(t.tm_mday) << 16) |
                                (static_cast<unsigned long>(t.tm_hour) << 11);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08lX", stamp);
    return hex;
}

// Sets the last write of PATH to the late time; false when the system cannot.
bool stampLate(const std::string& path) {
    std::tm t = lateTime();
    const std::time_t when = std::mktime(&t);
    const timespec times[2] = {{when, 0}, {when, 0}};
    struct stat st {};
    return when > 0 && utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && stat(path.c_str(), &st) == 0 &&
           st.st_mtim.tv_sec == when;
}

// The set LOGBOOK.DAT was decoded before: its original stands, of the set's length and with the
// set's stamp from 2040, so it is not decoded again and "/k" takes its parts. The original of
// QSL.7PL is in the way: a file of that name stands, 3 GiB long. RADIO.7PL is decoded.
TEST(WideFiles, ASizeBeyond2GiBAndStampsFrom2040AreTakenAsTheyAre) {
    Sandbox box;
    const std::string stamp = lateDosStamp();
    const std::string original = wholeOriginal("Logbuch von DL1XYZ\n", 6000);
    for (int part = 1; part <= 3; ++part) {
        char name[16];
        std::snprintf(name, sizeof name, "logbook.p%02d", part);
        box.put(text(name, partText("LOGBOOK.DAT", part, 3, 6000, stamp)));
        ASSERT_TRUE(stampLate(box.work + "/" + name)) << name;
    }
    box.put(text("logbook.dat", original));
    ASSERT_TRUE(stampLate(box.work + "/logbook.dat"));
    box.put(text("qsl.7pl", partText("QSL.TXT", 1, 1, 560)));
    box.put(text("qsl.txt", ""));
    fs::resize_file(box.work + "/qsl.txt", kBigSize);
    box.put(text("radio.7pl", partText("RADIO.TXT", 1, 1, 900)));

    RunSetup run;
    run.args = {"/k"};
    run.path = ZWIRB_STANDIN_DIR;
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest, decoding("RADIO") + coder("radio.7pl") +
                        msg("QSL.Pxx wird nicht decodiert: qsl.txt steht schon da. Erst umbenennen oder "
                            "löschen, dann zwirb noch einmal starten.") +
                        msg("Erfolgreich decodierte Quellfiles werden gelöscht.") + report({"RADIO"}, {}) +
                        filesWritten({"RADIO.7PL: radio.txt"}) +
                        findings("Schon früher decodiert, nicht noch einmal:", {"LOGBOOK.Pxx: logbook.dat"}) +
                        findings("Nicht decodiert, ein anderes File steht unter dem Namen des Originals:",
                                 {"QSL.7PL: qsl.txt"}) +
                        deleted(4));
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{"radio.7pl"});
    EXPECT_EQ(box.names(), (std::vector<std::string>{"logbook.dat", "qsl.7pl", "qsl.txt", "radio.txt"}));
    EXPECT_EQ(fs::file_size(box.work + "/qsl.txt"), kBigSize);
    EXPECT_EQ(fileContent(box.work + "/logbook.dat"), original);
    std::tm t = lateTime();
    struct stat st {};
    ASSERT_EQ(stat((box.work + "/logbook.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, std::mktime(&t));
}

}  // namespace
}  // namespace e2e
