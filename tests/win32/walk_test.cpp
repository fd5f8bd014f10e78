// The directory walk on real directories: which entries are listed under which DOS name, the
// wildcard matched against the DOS name and never through the volume's short names, the walk's
// directory as given, and a walk that goes on while files are deleted.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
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
    {"foo.p01", plain},          {"Bar.P01", plain},
    {"baz.p02", plain},          {"real.cor", plain},
    {"y.co", plain},             {"README", plain},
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
    {"every DOS name", "*.*",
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

// Names outside 8.3 are matched by their DOS view alone: here they have none, and so are not
// listed, even where the volume's short name (Wine's "X~AB12.COR" for x.corrupt) would match.
TEST(Walk, NamesOutside83ByTheirDosView) {
    TempDir dir;
    for (const char* name : {"x.corrupt", "LogBook_2024.p01", "my mail.txt", "Grüße.7pl", "foo.p01"}) {
        make(dir, {name, plain});
    }
    InDirectory in(dir.path());
    EXPECT_EQ(walk("*.COR"), std::vector<std::string>{});
    EXPECT_EQ(walk("*.P01"), std::vector<std::string>{"FOO.P01"});
    EXPECT_EQ(walk("*.7PL"), std::vector<std::string>{});
    EXPECT_EQ(walk("*.*"), std::vector<std::string>{"FOO.P01"});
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
