// Names on real directories: bare DOS names (the program's aliases of long names too) found
// regardless of case and turned into the real name, the volume's short names never reaching a
// file, deletion and its refusals, what a path is, the current directory, the environment, long
// paths, and the names of this platform.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text_files.h"
#include "tests/file_delete.h"
#include "test_support.h"

namespace {

using win_test::InDirectory;
using win_test::TempDir;
using win_test::wide;
using win_test::writeFile;

// What a text file opened by the backend holds in its first line, or "error N".
std::string openedAs(const char* name) {
    // The line is built from the length textReadLine reports, not from a closing zero. An open
    // that fails returns its number as text, so a missing file compares equal to "error 2".
    platform::TextFile file{};
    int err = platform::textOpen(name, &file);
    if (err != 0) return "error " + std::to_string(err);
    char line[256];
    std::size_t length = 0;
    platform::textReadLine(&file, line, sizeof line, &length);
    platform::textClose(&file);
    return std::string(line, length);
}

// Gives fileArgument's answer in the same form as openedAs, so one row can state both as plain
// text. A name no file has is no error here: it comes back as it was asked, "BAR.P01" for
// "BAR.P01".
std::string argumentFor(const char* name) {
    char word[platform::pathCapacity];
    int err = platform::fileArgument(name, word, sizeof word);
    return err == 0 ? std::string(word) : "error " + std::to_string(err);
}

// One directory and one question put to it twice, through openedAs and argumentFor. The two
// answers may differ: "MY MAIL.TXT" opens "my mail.txt", while the argument keeps the spelling
// asked for.
struct ResolveCase {
    const char* what;
    std::vector<const char*> files;  // each holds its own name
    const char* asked;
    const char* opened;    // the first line of the file opened, or "error N"
    const char* argument;  // the decoder's word for it
};

// An alias is the first six letters of the base, "~" and a number: "LogBook_2024.p01" becomes
// "LOGBOO~1.P01". The number does not follow the order of creation: "LogBook_2025.p01" is written
// first and still has number 2. A real "LOGBOO~1.TXT" takes number 1 from the long base even
// though its extension differs. An extension over three letters keeps two and gets a "~", as in
// "MAIL~1.TE~".
const ResolveCase resolveCases[] = {
    {"listed name, mixed-case file", {"Foo.P01"}, "FOO.P01", "Foo.P01", "Foo.P01"},
    {"lower-case question", {"FOO.P01"}, "foo.p01", "FOO.P01", "FOO.P01"},
    {"a long name is used as given", {"my mail.txt"}, "MY MAIL.TXT", "my mail.txt", "MY MAIL.TXT"},
    {"an alias is its long-named file",
     {"LogBook_2024.p01"},
     "LOGBOO~1.P01",
     "LogBook_2024.p01",
     "LogBook_2024.p01"},
    {"an alias in lower case", {"LogBook_2024.p01"}, "logboo~1.p01", "LogBook_2024.p01", "LogBook_2024.p01"},
    {"the alias of the second base",
     {"LogBook_2025.p01", "LogBook_2024.p01"},
     "LOGBOO~2.P01",
     "LogBook_2025.p01",
     "LogBook_2025.p01"},
    {"an alias no file has", {"LogBook_2024.p01"}, "LOGBOO~2.P01", "error 2", "LOGBOO~2.P01"},
    {"a real name that looks like an alias",
     {"LOGBOO~1.TXT", "LogBook_2024.p01"},
     "LOGBOO~1.TXT",
     "LOGBOO~1.TXT",
     "LOGBOO~1.TXT"},
    {"beside it, the alias takes the next number",
     {"LOGBOO~1.TXT", "LogBook_2024.p01"},
     "LOGBOO~2.P01",
     "LogBook_2024.p01",
     "LogBook_2024.p01"},
    {"a long extension is shortened", {"mail.text"}, "MAIL~1.TE~", "mail.text", "mail.text"},
    {"bases that differ only in case are one base", {"Foo.P01", "foo.cor"}, "FOO.COR", "foo.cor", "foo.cor"},
    {"a path is used as given", {"foo.p01"}, ".\\FOO.P01", "foo.p01", ".\\FOO.P01"},
    {"no such file", {"foo.p01"}, "BAR.P01", "error 2", "BAR.P01"},
    {"a name read as an option", {"-dash.p01"}, "-DASH.P01", "-dash.p01", ".\\-dash.p01"},
    {"a name beyond ASCII", {"Grüße.txt"}, "Grüße.txt", "Grüße.txt", "Grüße.txt"},
};

TEST(Names, BareNameTurnedIntoTheRealName) {
    for (const auto& c : resolveCases) {
        // Each row needs a directory of its own, since a file left from another row could take an
        // alias number and shift the ones expected here.
        TempDir dir;
        // With its own name as content, a file tells by its first line which one was reached, and
        // in which spelling.
        for (const char* f : c.files) writeFile(dir.at(f), std::string(f) + "\r\n");
        // Declared after dir and so destroyed before it: Windows does not remove a directory that
        // is still a process's current one.
        InDirectory in(dir.path());
        EXPECT_EQ(openedAs(c.asked), c.opened) << c.what;
        EXPECT_EQ(argumentFor(c.asked), c.argument) << c.what;
    }
}

// The volume may give a long name a short one of its own (Wine makes "LOGBOO~X.P01" up by a
// hash); no look-up of the program ever reaches the file through it.
TEST(Names, ShortNamesOfTheVolumeReachNoFile) {
    TempDir dir;
    writeFile(dir.at("LogBook_2024.p01"), "long\r\n");
    wchar_t shortPath[MAX_PATH];
    // On success the count leaves out the closing zero, so it serves as the string's length; 0
    // means the call failed and leads to the skip below.
    DWORD n = GetShortPathNameW(wide(dir.at("LogBook_2024.p01")).c_str(), shortPath, MAX_PATH);
    std::string full = win_test::utf8(std::wstring(shortPath, n));
    std::string shortName = full.substr(full.find_last_of('\\') + 1);
    if (n == 0 || shortName == "LogBook_2024.p01") GTEST_SKIP() << "this volume keeps no short names";
    InDirectory in(dir.path());
    // Opening, looking and deleting are each tried with the volume's name, as each could reach the
    // file by a way of its own. Error 2 is ERROR_FILE_NOT_FOUND, the same answer the deletion
    // gives.
    EXPECT_EQ(openedAs(shortName.c_str()), "error 2") << shortName;
    EXPECT_EQ(platform::fileInfo(shortName.c_str()).kind, platform::kindNone);
    EXPECT_EQ(platform::fileDelete(shortName.c_str()), ERROR_FILE_NOT_FOUND);
    // Checked after the deletion, whose error alone would not prove that the file is still there.
    EXPECT_TRUE(win_test::exists(dir.at("LogBook_2024.p01")));
    EXPECT_EQ(openedAs("LogBook_2024.p01"), "long");
    EXPECT_EQ(openedAs("LOGBOO~1.P01"), "long");
}

TEST(Names, DeleteFindsTheRealNameAndRefusesProtectedFiles) {
    struct DeleteCase {
        const char* what;
        std::vector<const char*> files;
        const char* readOnly;  // this one is write-protected ("" none)
        const char* asked;
        int err;
        std::vector<std::string> left;  // sorted
    };
    const DeleteCase cases[] = {
        {"real name found", {"foo.p01", "FOO.P02"}, "", "FOO.P01", 0, {"FOO.P02"}},
        {"write-protected", {"foo.p01"}, "foo.p01", "FOO.P01", ERROR_ACCESS_DENIED, {"foo.p01"}},
        {"missing", {"foo.p01"}, "", "BAR.P01", ERROR_FILE_NOT_FOUND, {"foo.p01"}},
        {"by path", {"foo.p01", "bar.p01"}, "", ".\\BAR.P01", 0, {"foo.p01"}},
        {"by alias", {"LogBook_2024.p01", "LogBook_2024.p02"}, "", "LOGBOO~1.P02", 0, {"LogBook_2024.p01"}},
        {"by a spelling of a base", {"Foo.P01", "foo.cor"}, "", "FOO.COR", 0, {"Foo.P01"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : c.files) writeFile(dir.at(f), "x");
        // Windows refuses to delete a file with this attribute, and the row expects that refusal
        // to come through as ERROR_ACCESS_DENIED with the file left in place.
        if (c.readOnly[0] != '\0')
            SetFileAttributesW(wide(dir.at(c.readOnly)).c_str(), FILE_ATTRIBUTE_READONLY);
        InDirectory in(dir.path());
        EXPECT_EQ(platform::fileDelete(c.asked), c.err) << c.what;
        // The whole listing is compared, so a row fails as well when a wrong file was deleted
        // along with the right one or instead of it.
        EXPECT_EQ(win_test::namesIn(dir.path()), c.left) << c.what;
    }
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(wide(dir.at("sub")).c_str(), nullptr));
    InDirectory in(dir.path());
    // The directory is found regardless of case but not deleted, with the same error as a
    // write-protected file.
    EXPECT_EQ(platform::fileDelete("SUB"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(win_test::namesIn(dir.path()), std::vector<std::string>{"sub"});
}

TEST(Names, FileInfoKinds) {
    TempDir dir;
    writeFile(dir.at("plain.txt"), "x");
    writeFile(dir.at("hidden.txt"), "x");
    SetFileAttributesW(wide(dir.at("hidden.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN);
    writeFile(dir.at("7plus.exe"), "MZ");
    ASSERT_TRUE(CreateDirectoryW(wide(dir.at("sub")).c_str(), nullptr));
    InDirectory in(dir.path());
    struct InfoCase {
        std::string path;
        int kind;
    };
    // A path that leads through a plain file, and the empty name, count as nothing there, just
    // like a missing file.
    const InfoCase cases[] = {
        {"plain.txt", platform::kindFile},         {"PLAIN.TXT", platform::kindFile},
        {"HIDDEN.TXT", platform::kindFile},  // found, though never listed
        {"7PLUS.EXE", platform::kindFile},         {dir.at("plain.txt"), platform::kindFile},
        {"SUB", platform::kindDirectory},          {dir.path(), platform::kindDirectory},
        {"missing", platform::kindNone},           {"sub\\missing", platform::kindNone},
        {"plain.txt\\deeper", platform::kindNone}, {"", platform::kindNone},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::fileInfo(c.path.c_str()).kind, c.kind) << c.path;
    // A program is looked at exactly as named; any file may be started.
    EXPECT_EQ(platform::programInfo("7PLUS.EXE").kind, platform::kindFile);
    // The file holds two bytes and could not run, so this answer says nothing about its content.
    EXPECT_TRUE(platform::programInfo("7PLUS.EXE").executable);
    EXPECT_EQ(platform::programInfo("sub").kind, platform::kindDirectory);
    EXPECT_EQ(platform::programInfo("none.exe").kind, platform::kindNone);
}

// Paths longer than the system's old 260 units are used whole.
TEST(Names, LongPathsAreNeverCut) {
    TempDir dir;
    std::string path = dir.path();
    for (int i = 0; i < 6; i++) {
        // Each level adds 51 characters, six of them 306, so the path passes 300 however short the
        // temporary directory's own path is.
        path += "\\" + std::string(50, static_cast<char>('a' + i));
        // The prefix lifts the length limit for the test's own calls. The backend is given the
        // path without it and has to cope by itself.
        ASSERT_TRUE(CreateDirectoryW(wide("\\\\?\\" + path).c_str(), nullptr)) << GetLastError();
    }
    ASSERT_GT(path.size(), 300u);
    const std::string file = path + "\\deep.txt";
    HANDLE h = CreateFileW(wide("\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    WriteFile(h, "deep\r\n", 6, &done, nullptr);
    // The handle shares nothing, so the backend could not open the file before it is closed.
    CloseHandle(h);
    EXPECT_EQ(openedAs(file.c_str()), "deep");
    EXPECT_EQ(platform::fileInfo(file.c_str()).kind, platform::kindFile);
    EXPECT_EQ(platform::fileInfo(path.c_str()).kind, platform::kindDirectory);
    EXPECT_EQ(platform::fileDelete(file.c_str()), 0);
    EXPECT_EQ(platform::fileInfo(file.c_str()).kind, platform::kindNone);
    // From the deepest level upwards, because RemoveDirectoryW takes only empty directories.
    for (int i = 5; i >= 0; i--) {
        RemoveDirectoryW(wide("\\\\?\\" + path).c_str());
        path = path.substr(0, path.find_last_of('\\'));
    }
}

TEST(Names, CurrentDirectoryAndPlatformNames) {
    TempDir dir("-Ωmega");
    InDirectory in(dir.path());
    wchar_t expected[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, expected);
    const std::string current = win_test::utf8(std::wstring(expected, n));
    // Makes sure the letter beyond ASCII is really in the expected path; without it the comparison
    // below would not test the conversion.
    ASSERT_NE(current.find("Ωmega"), std::string::npos);
    char buffer[platform::pathCapacity];
    EXPECT_EQ(platform::currentDirectory(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), current);
    // No room for the zero: too deep for the buffer, named "" so the logic works in ".".
    EXPECT_EQ(platform::currentDirectory(buffer, current.size()), 0);
    // The buffer still held the whole path from the call before, so "" shows that it was written
    // again.
    EXPECT_EQ(std::string(buffer), "");
    // With a size of 0 not even the closing zero fits, so this is an error and not an empty name.
    EXPECT_NE(platform::currentDirectory(buffer, 0), 0);
    EXPECT_EQ(platform::dirSeparator(), '\\');
    EXPECT_EQ(platform::listSeparator(), ';');
    EXPECT_STREQ(platform::decoderFileName(), "7PLUS.EXE");
    EXPECT_STREQ(platform::commandName(), "ZWIRB");
}

TEST(Names, EnvironmentValuesInUtf8) {
    // Set through Windows, which leaves the C runtime's own copy of the environment as it was. An
    // empty string sets a variable without a value, a null pointer removes it, and envValue must
    // tell the two apart.
    SetEnvironmentVariableW(L"ZWIRB_TEST_ONE", L"C:\\Grüße;D:\\Ω");
    SetEnvironmentVariableW(L"ZWIRB_TEST_EMPTY", L"");
    SetEnvironmentVariableW(L"ZWIRB_TEST_NONE", nullptr);
    const char* one = platform::envValue("ZWIRB_TEST_ONE");
    const char* empty = platform::envValue("ZWIRB_TEST_EMPTY");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one, "C:\\Grüße;D:\\Ω");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(platform::envValue("ZWIRB_TEST_NONE"), nullptr);
    EXPECT_STREQ(one, "C:\\Grüße;D:\\Ω");  // still valid after other look-ups
    std::wstring longValue(3000, L'x');
    SetEnvironmentVariableW(L"ZWIRB_TEST_LONG", longValue.c_str());
    const char* got = platform::envValue("ZWIRB_TEST_LONG");
    ASSERT_NE(got, nullptr);
    // Each x is one byte in UTF-8, so the length must stay 3000; a smaller one would mean a cut
    // value.
    EXPECT_EQ(std::strlen(got), 3000u);
}

}  // namespace
