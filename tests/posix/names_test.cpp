// Finding the file a bare name stands for (a listed name, an alias, a spelling in any case),
// looking at paths and deleting files, on real directories; and the names this platform gives
// its directories and its decoder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/text_files.h"
#include "tests/file_delete.h"
#include "test_support.h"

namespace {

using zwirb_test::InDirectory;
using zwirb_test::TempDir;
using zwirb_test::writeFile;

// What a text file opened by the backend holds in its first line, or "error N".
std::string openedAs(const char* name) {
    platform::TextFile file{};
    int err = platform::textOpen(name, &file);
    // The failure is returned as text too, so one expected column in a table can hold either the
    // file opened or the error number.
    if (err != 0) return "error " + std::to_string(err);
    char line[256];
    std::size_t length = 0;
    platform::textReadLine(&file, line, sizeof line, &length);
    platform::textClose(&file);
    // Built from the length the reader reported, not by looking for a terminating zero.
    return std::string(line, length);
}

// One directory and one question put to it. Because a file's content is its own name, the line
// read back tells which of several near-identical spellings was opened.
struct ResolveCase {
    const char* what;
    std::vector<const char*> files;  // each holds its own name
    const char* asked;
    const char* found;  // the real spelling opened, or "error N"
};

const ResolveCase resolveCases[] = {
    {"an existing spelling as it is", {"Foo.Txt", "foo.txt", "FOO.TXT"}, "Foo.Txt", "Foo.Txt"},
    {"else the file listed under the name", {"Foo.Txt", "foo.txt", "FOO.TXT"}, "fOO.tXT", "FOO.TXT"},
    {"all upper is listed first", {"Foo.Txt", "FOO.TXT"}, "foo.TXT", "FOO.TXT"},
    {"then the first in byte order", {"fOO.tXT", "FoO.txt", "foO.TXT"}, "FOO.TXT", "FoO.txt"},
    {"lower-case question, upper-case file", {"FOO.P01"}, "foo.p01", "FOO.P01"},
    {"an alias in any case", {"Foo.Txt", "foo.txt", "FOO.TXT"}, "foo~2.txt", "foo.txt"},
    {"a name given to another file names nothing", {"foo.p01", "FOO.P02"}, "FOO.P01", "error 2"},
    {"long names too", {"Long File Name.text"}, "LONG FILE NAME.TEXT", "Long File Name.text"},
    {"no spelling exists", {"foo.txt"}, "bar.txt", "error 2"},
    {"a path is used exactly", {"foo.txt"}, "./FOO.TXT", "error 2"},
    {"a path in its own spelling", {"foo.txt"}, "./foo.txt", "foo.txt"},
};

TEST(Names, BareNameFoundRegardlessOfCase) {
    for (const auto& c : resolveCases) {
        // A new directory for each case, so no file of an earlier one can take a name or shift an
        // alias number.
        TempDir dir;
        for (const char* f : c.files) writeFile(dir.at(f), std::string(f) + "\n");
        InDirectory in(dir.path());
        EXPECT_EQ(openedAs(c.asked), c.found) << c.what;
    }
}

// A directory left alone remembers what its last scan saw, so a missing name costs no scan
// per question; a change to the directory (a file that the decoder writes) is seen at once.
TEST(Names, MissingNameSeenAsSoonAsItIsWritten) {
    TempDir dir;
    writeFile(dir.at("other.txt"), "other\n");
    InDirectory in(dir.path());
    sleep(3);  // the directory must have been left alone before the scan is remembered
    EXPECT_EQ(openedAs("MISSING.P01"), "error 2");
    // The same question again, with the directory unchanged, must give the same miss.
    EXPECT_EQ(openedAs("MISSING.P01"), "error 2");
    EXPECT_EQ(openedAs("Other.TXT"), "other");
    writeFile(dir.at("Missing.p01"), "written\n");
    // The name missed twice above must now be found, and under another spelling than the one
    // asked: a remembered miss may not outlive a change to the directory.
    EXPECT_EQ(openedAs("MISSING.P01"), "written");
}

TEST(Names, DeleteFindsTheRealSpelling) {
    struct DeleteCase {
        std::vector<const char*> files;
        const char* asked;
        int err;
        std::vector<std::string> left;  // sorted
    };
    // Deleting resolves names as opening does. With foo.p01 and FOO.P01 present, "Foo.p01" matches
    // neither spelling exactly and so removes the file listed as FOO.P01, while "foo.p01" is an
    // existing spelling and removes just that file.
    const DeleteCase deleteCases[] = {
        {{"foo.p01", "FOO.P02"}, "FOO.P01", ENOENT, {"FOO.P02", "foo.p01"}},
        {{"foo.p01", "FOO.P02"}, "FOO~1.P01", 0, {"FOO.P02"}},
        {{"Foo.P01", "foo.P02"}, "FOO.P01", 0, {"foo.P02"}},
        {{"foo.p01", "FOO.P01"}, "Foo.p01", 0, {"foo.p01"}},
        {{"foo.p01", "FOO.P01"}, "foo.p01", 0, {"FOO.P01"}},
        {{"foo.p01"}, "BAR.P01", ENOENT, {"foo.p01"}},
        {{"foo.p01"}, "./FOO.P01", ENOENT, {"foo.p01"}},
    };
    for (const auto& c : deleteCases) {
        TempDir dir;
        for (const char* f : c.files) writeFile(dir.at(f), "x");
        InDirectory in(dir.path());
        EXPECT_EQ(platform::fileDelete(c.asked), c.err) << c.asked;
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            left.push_back(e.path().filename().string());
        }
        // A directory iterator promises no order. Sorting is by byte, so upper case precedes lower
        // case, and the expected lists must be written that way.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.asked;
    }
}

TEST(Names, DeleteRefusalComesBack) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    InDirectory in(dir.path());
    // EISDIR rather than ENOENT shows that "SUB" was resolved to the real "sub" before the delete
    // was refused.
    EXPECT_EQ(platform::fileDelete("SUB"), EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir.at("sub")));
}

// Another program swaps files in and out under the name while the noted file is deleted: only
// the noted file ever goes, and the other stays, under one of the names or set aside where the
// name was taken again meanwhile. Each round lets the other program begin a little later, so
// that its first swap falls before, within and after the judging.
TEST(Names, ADeleteOfTheNotedFileNeverTakesAFileSwappedUnderItsName) {
    TempDir dir;
    InDirectory in(dir.path());
    for (int round = 0; round < 400; round++) {
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(e.path());
        writeFile(dir.at("victim"), "noted");
        writeFile(dir.at("spare"), "the other file");
        platform::FileIdentity noted{};
        ASSERT_EQ(platform::fileIdentity("victim", &noted), 0);
        std::atomic<bool> ready{false};
        std::atomic<bool> go{false};
        std::atomic<bool> stop{false};
        std::thread other([&] {
            ready = true;
            while (!go) {}
            volatile int sink = 0;
            for (int spin = 0; spin < (round % 40) * 500; spin++) sink = spin;
            while (!stop) {
                if (renameat2(AT_FDCWD, "victim", AT_FDCWD, "spare", RENAME_EXCHANGE) != 0 &&
                    errno == ENOENT) {
                    renameat2(AT_FDCWD, "spare", AT_FDCWD, "victim", RENAME_NOREPLACE);
                }
            }
        });
        bool removed = false;
        char kept[platform::pathCapacity];
        while (!ready) {}
        go = true;
        const int err = platform::fileRemoveIfSame("victim", noted, &removed, kept, sizeof kept);
        stop = true;
        other.join();
        EXPECT_EQ(err, 0) << round;
        std::multiset<std::string> contents;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            contents.insert(zwirb_test::readFile(e.path().string()));
        }
        EXPECT_EQ(contents.count("the other file"), 1u) << round;
        EXPECT_EQ(contents.count("noted"), removed ? 0u : 1u) << round;
        if (kept[0] != '\0') EXPECT_FALSE(zwirb_test::readFile(kept).empty()) << kept;
    }
}

TEST(Names, FileInfoKinds) {
    TempDir dir;
    writeFile(dir.at("plain.txt"), "x", 0644);
    writeFile(dir.at("prog"), "#!/bin/sh\n", 0755);
    writeFile(dir.at("owner.x"), "#!/bin/sh\n", 0700);
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.at("fifo").c_str(), 0644), 0);
    // Link targets are relative to the directory that holds the link, so these work wherever the
    // temporary directory lies.
    ASSERT_EQ(symlink("prog", dir.at("toprog").c_str()), 0);
    ASSERT_EQ(symlink("sub", dir.at("tosub").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.at("dangling").c_str()), 0);
    InDirectory in(dir.path());
    struct InfoCase {
        std::string path;
        int kind;
        bool executable;
    };
    // Links are followed: "toprog" reports what prog is, and a link to nowhere counts as no file.
    // A directory is never reported executable, although its mode 0755 has the execute bits set. A
    // path leading through a plain file is kindNone like any missing one, not an error of its own.
    const InfoCase infoCases[] = {
        {"plain.txt", platform::kindFile, false},
        {"PLAIN.TXT", platform::kindFile, false},
        {"prog", platform::kindFile, true},
        {"PROG", platform::kindFile, true},
        {"owner.x", platform::kindFile, true},
        {dir.at("prog"), platform::kindFile, true},
        {"sub", platform::kindDirectory, false},
        {"SUB", platform::kindDirectory, false},
        {"fifo", platform::kindOther, false},
        {"/dev/null", platform::kindOther, false},
        {"toprog", platform::kindFile, true},
        {"tosub", platform::kindDirectory, false},
        {"dangling", platform::kindNone, false},
        {"missing", platform::kindNone, false},
        {"missing/deeper", platform::kindNone, false},
        {"plain.txt/deeper", platform::kindNone, false},
        {"", platform::kindNone, false},
    };
    for (const auto& c : infoCases) {
        platform::FileInfo info = platform::fileInfo(c.path.c_str());
        EXPECT_EQ(info.kind, c.kind) << c.path;
        EXPECT_EQ(info.executable, c.executable) << c.path;
    }
}

TEST(Names, CurrentDirectoryAndPlatformNames) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.at("sub").c_str(), 0755), 0);
    struct DirCase {
        std::string dir;
        std::size_t capacity;
        int err;
    };
    std::string real = std::filesystem::canonical(dir.path()).string();
    const DirCase dirCases[] = {
        {real, 4096, 0},   {real + "/sub", 4096, 0},
        {"/", 4096, 0},    {real, real.size(), 0},  // no room for the terminating zero: too deep, named ""
        {real, 0, ERANGE},
    };
    for (const auto& c : dirCases) {
        InDirectory in(c.dir);
        std::vector<char> buffer(c.capacity + 1, '#');
        EXPECT_EQ(platform::currentDirectory(buffer.data(), c.capacity), c.err) << c.dir;
        const bool fits = c.dir.size() < c.capacity;
        if (c.err == 0) EXPECT_EQ(std::string(buffer.data()), fits ? c.dir : "");
    }
    EXPECT_EQ(platform::dirSeparator(), '/');
    EXPECT_EQ(platform::listSeparator(), ':');
    EXPECT_STREQ(platform::decoderFileName(), "7plus");
}

}  // namespace
