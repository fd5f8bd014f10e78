// The directory walk on real directories: which entries are listed under which DOS name (the
// program's own aliases for long names), the wildcard matched against the DOS name and never
// through the volume's short names, names that hold while files come and go, the bound of the
// aliases, the walk's directory as given, and a walk that goes on while files are deleted.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/common/name_view.h"
#include "platform/files.h"
#include "platform/text_files.h"
#include "tests/file_delete.h"
#include "test_support.h"

namespace {

using win_test::InDirectory;
using win_test::TempDir;
using win_test::wide;

struct Entry {
    const char* name;
    DWORD attributes;  // 0: a plain file; FILE_ATTRIBUTE_DIRECTORY makes a directory
};
constexpr DWORD plain = 0;

void make(const TempDir& dir, const Entry& e) {
    if (e.attributes == FILE_ATTRIBUTE_DIRECTORY) {
        CreateDirectoryW(wide(dir.at(e.name)).c_str(), nullptr);
        return;
    }
    win_test::writeFile(dir.at(e.name), "x");
    if (e.attributes != plain) SetFileAttributesW(wide(dir.at(e.name)).c_str(), e.attributes);
}

std::vector<std::string> walk(const std::string& pattern) {
    std::vector<std::string> names;
    if (platform::walkStart(pattern.c_str()) != 0) return {"error"};
    char name[16];
    while (platform::walkNext(name, sizeof name)) names.push_back(name);
    platform::walkEnd();
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<Entry> mailbox = {
    {"foo.p01", plain},
    {"Bar.P01", plain},
    {"baz.p02", plain},
    {"real.cor", plain},
    {"y.co", plain},
    {"README", plain},
    {"sub.p01", FILE_ATTRIBUTE_DIRECTORY},
    {"hidden.p01", FILE_ATTRIBUTE_HIDDEN},
    {"system.p01", FILE_ATTRIBUTE_SYSTEM},
    {"ro.p01", FILE_ATTRIBUTE_READONLY},
    {"arch.p01", FILE_ATTRIBUTE_ARCHIVE},
};

struct WalkCase {
    const char* what;
    const char* wildcard;
    std::vector<std::string> listed;  // sorted
};

const WalkCase walkCases[] = {
    {"parts in upper case, files only", "*.P01", {"ARCH.P01", "BAR.P01", "FOO.P01", "RO.P01"}},
    {"corrections", "*.COR", {"REAL.COR"}},
    {"question marks", "???.P0?", {"BAR.P01", "BAZ.P02", "FOO.P01", "RO.P01"}},
    {"a name without extension", "README", {"README"}},
    {"every DOS name",
     "*.*",
     {"ARCH.P01", "BAR.P01", "BAZ.P02", "FOO.P01", "README", "REAL.COR", "RO.P01", "Y.CO"}},
    {"nothing matches", "*.7PL", {}},
};

TEST(Walk, ListsDosNamesMatchedByTheProgramItself) {
    TempDir dir;
    for (const Entry& e : mailbox) make(dir, e);
    InDirectory in(dir.path());
    for (const auto& c : walkCases) {
        EXPECT_EQ(walk(c.wildcard), c.listed) << c.what;
        EXPECT_EQ(walk(dir.path() + "\\" + c.wildcard), c.listed) << c.what << ", with the directory";
    }
    EXPECT_FALSE(platform::walkSkippedNames());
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

// Every name a walk over pattern delivers, with the first line of the file it opens the moment
// it is delivered (each file holds its own real name).
std::map<std::string, std::string> listing(const std::string& pattern = "*.*") {
    std::map<std::string, std::string> opened;
    EXPECT_EQ(platform::walkStart(pattern.c_str()), 0);
    char name[16];
    while (platform::walkNext(name, sizeof name)) {
        EXPECT_EQ(opened.count(name), 0u) << "twice: " << name;
        opened[name] = firstLine(name);
    }
    platform::walkEnd();
    return opened;
}

void makeNamed(const TempDir& dir, const std::vector<const char*>& names) {
    for (const char* name : names) win_test::writeFile(dir.at(name), std::string(name) + "\r\n");
}

// Names outside 8.3 are listed under the program's own aliases, matched by them alone and never
// through the volume's short names (Wine's "X~AB12.COR" for x.corrupt would match *.COR); the
// files of one real base share an alias base, so a set stays a set. Names that differ only in
// the case of their base are of one base, as Windows and the decoder take them.
const std::vector<const char*> longNamed = {
    "LogBook_2024.p01", "LogBook_2024.p02", "LogBook_2025.p01", "x.corrupt", "my mail.txt",
    "Grüße.7pl",        "mail.text",        "foo.7plx",         "Foo.P01",   "FOO.p02",
    "foo.cor",          "README",           "LOGBOO~1.TXT",
};

struct ListingCase {
    const char* wildcard;
    std::map<std::string, std::string> listed;  // DOS name, the real name of the file it opens
};

const ListingCase listingCases[] = {
    {"*.*",
     {{"LOGBOO~2.P01", "LogBook_2024.p01"},
      {"LOGBOO~2.P02", "LogBook_2024.p02"},
      {"LOGBOO~3.P01", "LogBook_2025.p01"},
      {"X~1.CO~", "x.corrupt"},
      {"MYMAIL~1.TXT", "my mail.txt"},
      {"GR__E~1.7PL", "Grüße.7pl"},
      {"MAIL~1.TE~", "mail.text"},
      {"FOO~1.7P~", "foo.7plx"},
      {"FOO.P01", "Foo.P01"},
      {"FOO.P02", "FOO.p02"},
      {"FOO.COR", "foo.cor"},
      {"README", "README"},
      {"LOGBOO~1.TXT", "LOGBOO~1.TXT"}}},
    {"*.COR", {{"FOO.COR", "foo.cor"}}},
    {"*.P01",
     {{"FOO.P01", "Foo.P01"}, {"LOGBOO~2.P01", "LogBook_2024.p01"}, {"LOGBOO~3.P01", "LogBook_2025.p01"}}},
    {"LOGBOO~2.P0?", {{"LOGBOO~2.P01", "LogBook_2024.p01"}, {"LOGBOO~2.P02", "LogBook_2024.p02"}}},
    {"*.7PL", {{"GR__E~1.7PL", "Grüße.7pl"}}},
};

TEST(Walk, EveryFileOnceUnderItsDosName) {
    TempDir dir;
    makeNamed(dir, longNamed);
    InDirectory in(dir.path());
    for (const auto& c : listingCases) {
        EXPECT_EQ(listing(c.wildcard), c.listed) << c.wildcard;
        EXPECT_EQ(listing(dir.path() + "\\" + c.wildcard), c.listed) << c.wildcard << ", with the directory";
    }
    // Later, outside a walk, each name still opens its own file.
    for (const auto& [dos, real] : listingCases[0].listed) EXPECT_EQ(firstLine(dos), real) << dos;
    EXPECT_FALSE(platform::walkSkippedNames());
}

// Names given once hold for the whole run, whatever is deleted or made meanwhile: a file made
// since the reading, by another program or by one the program runs, takes a name no file has
// had, even where its own 8.3 name is an alias given already; the name of a file that went
// names nothing.
TEST(Walk, NamesHoldWhileFilesComeAndGo) {
    TempDir files;
    const std::string script = files.at("script.txt");
    win_test::writeFile(script, "run write LogBook_2023.p01 LogBook_2023.p01\\n\n");
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", wide(script).c_str());
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_LOG", nullptr);
    TempDir dir;
    makeNamed(dir, {"LogBook_2024.p01", "LogBook_2025.p01", "foo.p01"});
    InDirectory in(dir.path());
    const std::map<std::string, std::string> first = {
        {"LOGBOO~1.P01", "LogBook_2024.p01"}, {"LOGBOO~2.P01", "LogBook_2025.p01"}, {"FOO.P01", "foo.p01"}};
    EXPECT_EQ(listing(), first);

    // Made by another program, under the name an alias has.
    makeNamed(dir, {"LOGBOO~1.P01", "new.txt"});
    std::map<std::string, std::string> second = first;
    second["LOGBOO~3.P01"] = "LOGBOO~1.P01";
    second["NEW.TXT"] = "new.txt";
    EXPECT_EQ(listing(), second);

    // Made by a program the program runs; deleted by the program.
    const std::string decoder = win_test::besideTest("standin-bin\\7PLUS.EXE");
    const char* argv[] = {decoder.c_str(), "run", nullptr};
    platform::ProgramResult result{};
    ASSERT_EQ(platform::runProgram(decoder.c_str(), argv, &result), 0);
    ASSERT_EQ(platform::fileDelete("LOGBOO~2.P01"), 0);
    std::map<std::string, std::string> third = second;
    third.erase("LOGBOO~2.P01");
    third["LOGBOO~4.P01"] = "LogBook_2023.p01";
    EXPECT_EQ(listing(), third);
    EXPECT_EQ(platform::fileInfo("LOGBOO~2.P01").kind, platform::kindNone);
    EXPECT_FALSE(win_test::exists(dir.at("LogBook_2025.p01")));
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", nullptr);
}

// Past the room for aliases the walk passes over the files that need one, and says so; a fresh
// directory starts with full room again.
TEST(Walk, PastTheRoomFilesArePassedOver) {
    platform::namesSetRoom(2);
    TempDir dir;
    makeNamed(dir, {"Long-Name-1.txt", "Long-Name-2.txt", "Long-Name-3.txt", "SHORT.TXT"});
    {
        InDirectory in(dir.path());
        std::map<std::string, std::string> listed = listing();
        platform::namesSetRoom(0);
        EXPECT_EQ(listed.size(), 3u);
        EXPECT_EQ(listed["SHORT.TXT"], "SHORT.TXT");
        for (const auto& [dos, line] : listed) {
            if (dos != "SHORT.TXT") {
                EXPECT_EQ(line.rfind("Long-Name-", 0), 0u) << dos << " opened " << line;
            }
        }
        EXPECT_TRUE(platform::walkSkippedNames());
    }
    TempDir other;
    makeNamed(other, {"Long-Name-4.txt"});
    InDirectory in(other.path());
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_FALSE(platform::walkSkippedNames());
}

// The walk's directory is the one its pattern names, whatever the current one is.
TEST(Walk, DirectoryOfThePattern) {
    TempDir dir;
    TempDir other;
    make(dir, {"foo.p01", plain});
    make(other, {"bar.p01", plain});
    InDirectory in(other.path());
    EXPECT_EQ(walk(dir.path() + "\\*.P01"), std::vector<std::string>{"FOO.P01"});
    EXPECT_EQ(walk(dir.path() + "/*.P01"), std::vector<std::string>{"FOO.P01"});
    EXPECT_EQ(walk("*.P01"), std::vector<std::string>{"BAR.P01"});
    TempDir empty;
    EXPECT_EQ(walk(empty.path() + "\\*.*"), std::vector<std::string>{});
    EXPECT_EQ(walk(dir.path() + "\\missing\\*.*"), std::vector<std::string>{"error"});
}

// Deleting each file as it is delivered, and one not reached yet, loses no other file and
// delivers none twice.
TEST(Walk, GoesOnWhileFilesAreDeleted) {
    TempDir dir;
    std::vector<std::string> all;
    for (int i = 0; i < 40; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.P01", i);
        make(dir, {name, plain});
        all.push_back(name);
    }
    InDirectory in(dir.path());
    ASSERT_EQ(platform::walkStart("*.P01"), 0);
    std::vector<std::string> seen;
    char name[16];
    bool deletedAhead = false;
    std::string ahead;
    while (platform::walkNext(name, sizeof name)) {
        seen.push_back(name);
        EXPECT_EQ(platform::fileDelete(name), 0) << name;
        if (!deletedAhead) {
            ahead = std::string(name) == "F39.P01" ? "F00.P01" : "F39.P01";
            EXPECT_EQ(platform::fileDelete(ahead.c_str()), 0);
            deletedAhead = true;
        }
    }
    platform::walkEnd();
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    std::vector<std::string> expected = all;
    if (std::find(seen.begin(), seen.end(), ahead) == seen.end()) {
        expected.erase(std::find(expected.begin(), expected.end(), ahead));
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(win_test::namesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
