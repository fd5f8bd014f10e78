// The directory walk on real directories: which entries are listed under which DOS name, names
// that differ only in case, correctness while files are deleted and created, and its cost on a
// big directory.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"
#include "platform/files.h"
#include "platform/text_files.h"
#include "tests/file_delete.h"
#include "file_systems.h"
#include "test_support.h"

namespace {

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using zwirb_test::InDirectory;
using zwirb_test::TempDir;
using zwirb_test::writeFile;

enum class Kind { file, dir, linkTo, fifo };

struct Entry {
    const char* name;
    Kind kind;
    const char* listed;       // the DOS name it is listed under, "" for none
    const char* target = "";  // for links
};

// One directory with every kind of name and entry; each file holds its own real name.
const Entry entries[] = {
    {"FOO.TXT", Kind::file, "FOO.TXT"},
    {"bar.cor", Kind::file, "BAR.COR"},
    {"Mixed.Cor", Kind::file, "MIXED.COR"},
    {"NOEXT", Kind::file, "NOEXT"},
    {"A.B", Kind::file, "A.B"},
    {"ABCDEFGH.IJK", Kind::file, "ABCDEFGH.IJK"},
    // Names DOS has no place for: aliases, the files of one real base under one alias base.
    {"ABCDEFGHI.TXT", Kind::file, "ABCDEF~1.TXT"},
    {"FOO.ABCD", Kind::file, "FOO~1.AB~"},
    {"FOO.", Kind::file, "FOO~1"},
    {"A.B.C", Kind::file, "AB~1.C"},
    {"SP ACE.COR", Kind::file, "SPACE~1.COR"},
    {"\xc3\xa4.COR", Kind::file, "_~1.COR"},
    {".HIDDEN", Kind::file, ""},
    {".HID.COR", Kind::file, ""},
    {"LINKF.COR", Kind::linkTo, "LINKF.COR", "bar.cor"},
    {"LINKD.COR", Kind::linkTo, "", "SUBDIR"},
    {"DANGLE.COR", Kind::linkTo, "", "nowhere"},
    {"SUBDIR", Kind::dir, ""},
    {"SUB.COR", Kind::dir, ""},
    {"FIFO.COR", Kind::fifo, ""},
    // Spellings of one name: the first in byte order keeps it, the others get aliases.
    {"DUP1.COR", Kind::file, "DUP1.COR"},
    {"dup1.cor", Kind::file, "DUP1~1.COR"},
    {"dup2.cor", Kind::file, "DUP2~1.COR"},
    {"Dup2.Cor", Kind::file, "DUP2.COR"},
    {"Dup3.cor", Kind::file, "DUP3~1.COR"},
    {"DUP3.COR", Kind::file, "DUP3.COR"},
    {"dup3.cor", Kind::file, "DUP3~2.COR"},
    // A directory takes no name from the file beside it.
    {"DIR4.COR", Kind::dir, ""},
    {"dir4.cor", Kind::file, "DIR4.COR"},
    // Two names of one file are two entries.
    {"lnk5.cor", Kind::linkTo, "LNK5~1.COR", "LNK5.COR"},
    {"LNK5.COR", Kind::file, "LNK5.COR"},
};

void makeEntries(const TempDir& dir) {
    for (const auto& e : entries) {
        std::string path = dir.at(e.name);
        switch (e.kind) {
            case Kind::file:
                writeFile(path, std::string(e.name) + "\n");
                break;
            case Kind::dir:
                ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
                break;
            case Kind::linkTo:
                ASSERT_EQ(symlink(e.target, path.c_str()), 0);
                break;
            case Kind::fifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                break;
        }
    }
}

// The first line of a text file found by the backend, or "error N".
std::string firstLine(const std::string& name) {
    platform::TextFile file{};
    int err = platform::textOpen(name.c_str(), &file);
    if (err != 0) return "error " + std::to_string(err);
    char line[256];
    std::size_t length = 0;
    err = platform::textReadLine(&file, line, sizeof line, &length);
    platform::textClose(&file);
    return err == 0 ? std::string(line, length) : "error " + std::to_string(err);
}

// The first line of the file a listed name must open: the real name of the entry listed under
// it, or for a link the name of the file it leads to.
std::string expectedFirstLine(const std::string& listed) {
    for (const auto& e : entries) {
        if (listed == e.listed) return e.kind == Kind::linkTo ? e.target : e.name;
    }
    return "not listed: " + listed;
}

// Every name the walk delivers, in its order. Each must open its own file the moment it is
// delivered.
std::vector<std::string> walkAll(const std::string& pattern, int* startErr, bool checkCurrent = true) {
    std::vector<std::string> names;
    *startErr = platform::walkStart(pattern.c_str());
    char name[13];
    while (platform::walkNext(name, sizeof name)) {
        names.push_back(name);
        if (checkCurrent) EXPECT_EQ(firstLine(name), expectedFirstLine(name)) << "delivered " << name;
    }
    platform::walkEnd();
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

struct PatternCase {
    const char* pattern;
    std::vector<std::string> names;  // sorted
};

const std::vector<std::string> allCor = {"BAR.COR",    "DIR4.COR",   "DUP1.COR",   "DUP1~1.COR",  "DUP2.COR",
                                         "DUP2~1.COR", "DUP3.COR",   "DUP3~1.COR", "DUP3~2.COR",  "LINKF.COR",
                                         "LNK5.COR",   "LNK5~1.COR", "MIXED.COR",  "SPACE~1.COR", "_~1.COR"};

const PatternCase patternCases[] = {
    {"*.*", sorted(allCor + std::vector<std::string>{"A.B", "AB~1.C", "ABCDEF~1.TXT", "ABCDEFGH.IJK",
                                                     "FOO.TXT", "FOO~1", "FOO~1.AB~", "NOEXT"})},
    {"*.COR", allCor},
    {"*.cor", allCor},
    {"DUP?.COR", {"DUP1.COR", "DUP2.COR", "DUP3.COR"}},
    {"*", {"FOO~1", "NOEXT"}},
    {"NOPE.*", {}},
};

TEST(Walk, ListsEveryRegularFileOnceUnderItsDosName) {
    TempDir dir;
    makeEntries(dir);
    InDirectory in(dir.path());
    for (const auto& c : patternCases) {
        int err = -1;
        EXPECT_EQ(sorted(walkAll(c.pattern, &err)), c.names) << c.pattern;
        EXPECT_EQ(err, 0) << c.pattern;
        // Later, outside the walk, every delivered name still opens its own file.
        for (const auto& name : c.names) EXPECT_EQ(firstLine(name), expectedFirstLine(name)) << name;
    }
}

using zwirb_test::FileSystem;
using zwirb_test::fileSystems;
using zwirb_test::TempRoot;

// Every name a walk over "*.*" delivers, with the first line of the file it opens.
std::map<std::string, std::string> listing() {
    std::map<std::string, std::string> opened;
    EXPECT_EQ(platform::walkStart("*.*"), 0);
    char name[13];
    while (platform::walkNext(name, sizeof name)) {
        EXPECT_EQ(opened.count(name), 0u) << "twice: " << name;
        opened[name] = firstLine(name);
    }
    platform::walkEnd();
    return opened;
}

// Names given once hold for the whole run: deleting the file that holds a name never hands the
// name to another spelling, and files made meanwhile take names no file has had.
TEST(Walk, NamesHoldWhileFilesComeAndGo) {
    for (const auto& fs : fileSystems) {
        if (!std::filesystem::is_directory(fs.root)) continue;
        TempRoot root(fs.root);
        TempDir dir;
        for (const char* f : {"LOG.P01", "LOG.p02", "log.p01", "log.p02", "LogBook_2024.p01",
                              "LogBook_2025.p01", "mail.text"}) {
            writeFile(dir.at(f), std::string(f) + "\n");
        }
        InDirectory in(dir.path());
        const std::map<std::string, std::string> first = {{"LOG.P01", "LOG.P01"},
                                                          {"LOG.P02", "LOG.p02"},
                                                          {"LOG~1.P01", "log.p01"},
                                                          {"LOG~1.P02", "log.p02"},
                                                          {"LOGBOO~1.P01", "LogBook_2024.p01"},
                                                          {"LOGBOO~2.P01", "LogBook_2025.p01"},
                                                          {"MAIL~1.TE~", "mail.text"}};
        EXPECT_EQ(listing(), first) << fs.what;

        // During the run: the file holding LOG.P01 goes, through the program and through a
        // program it runs; other spellings and names come.
        ASSERT_EQ(platform::fileDelete("LOG.P01"), 0) << fs.what;
        const char* argv[] = {"/bin/rm", "LogBook_2025.p01", nullptr};
        platform::ProgramResult result{};
        ASSERT_EQ(platform::runProgram("/bin/rm", argv, &result), 0);
        for (const char* f : {"Log.P01", "LogBook_2023.p01", "LogBook_2024.p02", "NEW.TXT"}) {
            writeFile(f, std::string(f) + "\n");
        }
        const std::map<std::string, std::string> second = {{"LOG.P02", "LOG.p02"},
                                                           {"LOG~1.P01", "log.p01"},
                                                           {"LOG~1.P02", "log.p02"},
                                                           {"LOG~2.P01", "Log.P01"},
                                                           {"LOGBOO~1.P01", "LogBook_2024.p01"},
                                                           {"LOGBOO~1.P02", "LogBook_2024.p02"},
                                                           {"LOGBOO~3.P01", "LogBook_2023.p01"},
                                                           {"MAIL~1.TE~", "mail.text"},
                                                           {"NEW.TXT", "NEW.TXT"}};
        EXPECT_EQ(listing(), second) << fs.what;
        // The names of the files that went name nothing.
        EXPECT_EQ(platform::fileInfo("LOG.P01").kind, platform::kindNone) << fs.what;
        EXPECT_EQ(firstLine("LOGBOO~2.P01"), "error 2") << fs.what;
    }
}

// Files made between walks by another program, in directories of each kind: they take names no
// file has had, though nothing of this program told of them.
TEST(Walk, FilesMadeByOthersTakeNewNames) {
    struct MadeCase {
        const char* what;
        std::vector<const char*> before;
        std::vector<const char*> made;
        std::map<std::string, std::string> second;  // listed name, the file it opens
    };
    const MadeCase cases[] = {
        {"a spelling of a name given",
         {"foo.p01", "bar.txt"},
         {"FOO.P01"},
         {{"BAR.TXT", "bar.txt"}, {"FOO.P01", "foo.p01"}, {"FOO~1.P01", "FOO.P01"}}},
        {"beside spellings of one name",
         {"foo.p01", "Bar.txt", "bar.txt"},
         {"Foo.p01"},
         {{"BAR.TXT", "Bar.txt"},
          {"BAR~1.TXT", "bar.txt"},
          {"FOO.P01", "foo.p01"},
          {"FOO~1.P01", "Foo.p01"}}},
        {"a long name beside aliases",
         {"Long-Name-2.txt"},
         {"Long-Name-1.txt"},
         {{"LONG-N~1.TXT", "Long-Name-2.txt"}, {"LONG-N~2.TXT", "Long-Name-1.txt"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : c.before) writeFile(dir.at(f), std::string(f) + "\n");
        InDirectory in(dir.path());
        EXPECT_EQ(listing().size(), c.before.size()) << c.what;
        for (const char* f : c.made) writeFile(dir.at(f), std::string(f) + "\n");
        EXPECT_EQ(listing(), c.second) << c.what;
    }
}

// Files deleted or put in place between walks by another program: the next walk lists what the
// directory holds then, not what its first reading saw.
TEST(Walk, LaterWalksSeeWhatOthersChanged) {
    struct ChangeCase {
        const char* what;
        std::vector<const char*> before;
        std::vector<const char*> deleted;
        std::vector<const char*> made;
        std::map<std::string, std::string> second;  // listed name, the file it opens
    };
    const ChangeCase cases[] = {
        {"an 8.3 name deleted", {"foo.p01", "bar.txt"}, {"foo.p01"}, {}, {{"BAR.TXT", "bar.txt"}}},
        {"a long name deleted",
         {"Long-Name-1.txt", "Long-Name-2.txt"},
         {"Long-Name-1.txt"},
         {},
         {{"LONG-N~2.TXT", "Long-Name-2.txt"}}},
        {"deleted and made again", {"foo.p01"}, {"foo.p01"}, {"foo.p01"}, {{"FOO.P01", "foo.p01"}}},
        {"one deleted, another made",
         {"foo.p01", "bar.txt"},
         {"bar.txt"},
         {"baz.txt"},
         {{"BAZ.TXT", "baz.txt"}, {"FOO.P01", "foo.p01"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : c.before) writeFile(dir.at(f), std::string(f) + "\n");
        InDirectory in(dir.path());
        EXPECT_EQ(listing().size(), c.before.size()) << c.what;
        for (const char* f : c.deleted) ASSERT_EQ(std::remove(dir.at(f).c_str()), 0) << c.what;
        for (const char* f : c.made) writeFile(dir.at(f), std::string(f) + "\n");
        EXPECT_EQ(listing(), c.second) << c.what;
    }
}

// More changes than the system's queue of reports holds lose reports, never names: the names
// given hold for the run, and a file made since gets a name of its own.
TEST(Walk, NamesHoldPastAnOverflowOfTheReports) {
    TempDir dir;
    writeFile(dir.at("LogBook_2024.p01"), "LogBook_2024.p01\n");
    InDirectory in(dir.path());
    EXPECT_EQ(listing(), (std::map<std::string, std::string>{{"LOGBOO~1.P01", "LogBook_2024.p01"}}));
    long queued = 16384;
    if (FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(limit, "%ld", &queued) != 1) queued = 16384;
        std::fclose(limit);
    }
    // Two reports a round: made and deleted.
    for (long i = 0; i <= queued / 2; i++) {
        const int fd = open("churn", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_EQ(unlink("churn"), 0);
    }
    writeFile(dir.at("LogBook_2023.p01"), "LogBook_2023.p01\n");
    EXPECT_EQ(listing(), (std::map<std::string, std::string>{{"LOGBOO~1.P01", "LogBook_2024.p01"},
                                                             {"LOGBOO~2.P01", "LogBook_2023.p01"}}));
}

// Past the room for aliases the walk passes over the files that need one, and says so; a fresh
// directory starts with full room again.
TEST(Walk, PastTheRoomFilesArePassedOver) {
    platform::namesSetRoom(2);
    TempDir dir;
    for (const char* f : {"Long-Name-1.txt", "Long-Name-2.txt", "Long-Name-3.txt", "SHORT.TXT"}) {
        writeFile(dir.at(f), std::string(f) + "\n");
    }
    {
        InDirectory in(dir.path());
        std::map<std::string, std::string> listed = listing();
        platform::namesSetRoom(0);
        EXPECT_EQ(listed.size(), 3u);
        EXPECT_EQ(listed["SHORT.TXT"], "SHORT.TXT");
        for (const auto& [dos, line] : listed) {
            if (dos != "SHORT.TXT") EXPECT_EQ(line.rfind("Long-Name-", 0), 0u) << dos << " opened " << line;
        }
        EXPECT_TRUE(platform::walkSkippedNames());
    }
    TempDir other;
    writeFile(other.at("Long-Name-4.txt"), "x\n");
    InDirectory in(other.path());
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_FALSE(platform::walkSkippedNames());
}

TEST(Walk, DirectoryPartOfThePattern) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    writeFile(dir.at("sub/x.cor"), "x.cor\n");
    writeFile(dir.at("sub/Y.COR"), "Y.COR\n");
    writeFile(dir.at("top.cor"), "top.cor\n");
    InDirectory in(dir.path());
    struct DirCase {
        std::string pattern;
        int err;
        std::vector<std::string> names;
    };
    const DirCase dirCases[] = {
        {"sub/*.COR", 0, {"X.COR", "Y.COR"}},
        {dir.path() + "/sub/*.cor", 0, {"X.COR", "Y.COR"}},
        {dir.path() + "/*.COR", 0, {"TOP.COR"}},
        {"./*.*", 0, {"TOP.COR"}},
        {"missing/*.*", ENOENT, {}},
        {"top.cor/*.*", ENOTDIR, {}},
    };
    for (const auto& c : dirCases) {
        int err = -1;
        // Names of another directory do not open as bare names here; only list them.
        EXPECT_EQ(sorted(walkAll(c.pattern, &err, false)), c.names) << c.pattern;
        EXPECT_EQ(err, c.err) << c.pattern;
    }
}

// Names in one spelling style, so both the no-look path (upper case) and the paths that look
// for other spellings (lower, mixed) meet files vanishing and appearing.
struct StyleCase {
    const char* what;
    const char* format;
};
const StyleCase styleCases[] = {
    {"upper", "F%03d.TXT"},
    {"lower", "f%03d.txt"},
    {"mixed", "F%03d.txt"},
};

std::string styled(const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

std::string upper(const std::string& name) {
    char out[256];
    platform::upperName(name.c_str(), out, sizeof out);
    return out;
}

// More files than one read of a listing takes, so entries come both before and after a change.
TEST(Walk, StaysCorrectWhileFilesAreDeletedAndCreated) {
    constexpr int count = 9000;
    for (const auto& style : styleCases) {
        TempDir dir;
        std::vector<std::string> real;
        for (int i = 0; i < count; i++) {
            real.push_back(styled(style.format, i));
            writeFile(dir.at(real.back()), real.back() + "\n");
        }
        InDirectory in(dir.path());
        ASSERT_EQ(platform::walkStart("*.TXT"), 0);
        char name[13];
        ASSERT_TRUE(platform::walkNext(name, sizeof name)) << style.what;
        std::vector<std::string> delivered = {name};
        // Every other file not yet delivered goes away, the way the program's own work makes
        // them go: half deleted by the program, half by a program it runs; new files appear.
        std::set<std::string> deleted;
        std::vector<std::string> byChild;
        for (int i = 0; i < count; i += 2) {
            if (upper(real[i]) == delivered[0]) continue;
            if (i % 4 == 0) {
                ASSERT_EQ(platform::fileDelete(real[i].c_str()), 0);
            } else {
                byChild.push_back(real[i]);
            }
            deleted.insert(upper(real[i]));
        }
        for (std::size_t from = 0; from < byChild.size(); from += 50) {
            std::vector<const char*> argv = {"/bin/rm"};
            for (std::size_t i = from; i < byChild.size() && i < from + 50; i++)
                argv.push_back(byChild[i].c_str());
            argv.push_back(nullptr);
            platform::ProgramResult result{};
            ASSERT_EQ(platform::runProgram("/bin/rm", argv.data(), &result), 0);
            ASSERT_EQ(result.exitCode, 0);
        }
        for (int i = count; i < count + 50; i++) writeFile(styled(style.format, i), "new\n");
        while (platform::walkNext(name, sizeof name)) delivered.push_back(name);
        platform::walkEnd();

        std::set<std::string> seen;
        for (const auto& n : delivered) {
            EXPECT_TRUE(seen.insert(n).second) << style.what << ": twice " << n;
            EXPECT_EQ(deleted.count(n), 0u) << style.what << ": deleted but delivered " << n;
            EXPECT_EQ(platform::fileInfo(n.c_str()).kind, platform::kindFile) << n;
        }
        for (int i = 1; i < count; i += 2) {
            EXPECT_EQ(seen.count(upper(real[i])), 1u) << style.what << ": kept but missed " << real[i];
        }
    }
}

TEST(Walk, DeletingEachDeliveredEntryEmptiesTheDirectory) {
    for (const auto& style : styleCases) {
        TempDir dir;
        for (int i = 0; i < 50; i++) writeFile(dir.at(styled(style.format, i)), "x\n");
        InDirectory in(dir.path());
        ASSERT_EQ(platform::walkStart("*.*"), 0);
        char name[13];
        int delivered = 0;
        while (platform::walkNext(name, sizeof name)) {
            delivered++;
            EXPECT_EQ(platform::fileDelete(name), 0) << style.what << " " << name;
        }
        platform::walkEnd();
        EXPECT_EQ(delivered, 50) << style.what;
        int left = 0;
        for (int i = 0; i < 50; i++) left += access(styled(style.format, i).c_str(), F_OK) == 0;
        EXPECT_EQ(left, 0) << style.what;
    }
}

// 100,000 mixed-case names, so each entry takes the walk's other-spelling looks and each lookup
// of a delivered name goes past the exact, lower and upper spellings: linear stays in seconds,
// quadratic would take hours.
TEST(Walk, BigDirectoryStaysLinear) {
    constexpr int count = 100000;
    TempDir dir;
    InDirectory in(dir.path());
    for (int i = 0; i < count; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.txt", i);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(platform::walkStart("*.TXT"), 0);
    char name[13];
    int delivered = 0;
    while (platform::walkNext(name, sizeof name)) {
        delivered++;
        ASSERT_EQ(platform::fileInfo(name).kind, platform::kindFile) << name;
    }
    platform::walkEnd();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(delivered, count);
    EXPECT_LT(seconds, 60.0);
    std::printf("walked %d entries in %.2f s\n", count, seconds);
}

}  // namespace
