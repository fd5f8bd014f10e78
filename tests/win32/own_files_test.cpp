// The program's own files on Windows: the folder of its memory under %LOCALAPPDATA%, made with
// its parents, refused where the variable is missing or a file stands in its way; a new file
// never takes a name that is there.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using win_test::TempDir;

// An environment variable set (or removed, for nullopt) while the object lives.
class EnvSet {
  public:
    EnvSet(const wchar_t* name, const std::optional<std::string>& value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        // GetEnvironmentVariableW returns 0 for an unset and for an empty variable, and the size
        // needed when the buffer is too small. In these cases before_ stays empty, and the
        // destructor then removes the variable.
        if (length > 0 && length < 32768) before_ = std::wstring(old, length);
        SetEnvironmentVariableW(name, value ? win_test::wide(*value).c_str() : nullptr);
    }
    ~EnvSet() { SetEnvironmentVariableW(name_.c_str(), before_ ? before_->c_str() : nullptr); }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

  private:
    std::wstring name_;
    std::optional<std::wstring> before_;
};

// The buffer is read only when the call reports 0, so a failure gives an empty string and the code
// in err.
std::string stateFolder(int* err) {
    char out[platform::pathCapacity];
    *err = platform::stateFolder(out, sizeof out);
    return *err == 0 ? std::string(out) : std::string();
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win_test::wide(path).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so a missing path would
    // pass as a folder without the first test.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(StateFolder, LocalAppDataIsTakenAndTheFolderMadeWithItsParents) {
    TempDir dir;
    EnvSet local(L"LOCALAPPDATA", dir.at("a\\b\\"));
    // The second round finds the folder already there and must succeed with the same path. The
    // base ends in a backslash, which must not be doubled in the result.
    for (int round = 0; round < 2; round++) {
        int err = -1;
        EXPECT_EQ(stateFolder(&err), dir.at("a\\b\\Zwirbelhut")) << round;
        EXPECT_EQ(err, 0);
        EXPECT_TRUE(isDirectory(dir.at("a\\b\\Zwirbelhut")));
    }
}

TEST(StateFolder, WithoutLocalAppDataNoFolderIsNamed) {
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        EnvSet local(L"LOCALAPPDATA", value);
        int err = -1;
        EXPECT_EQ(stateFolder(&err), "");
        EXPECT_EQ(err, platform::errorNotFound()) << (value ? "empty" : "unset");
    }
}

TEST(StateFolder, AFileInTheWayIsNoFolder) {
    TempDir dir;
    win_test::writeFile(dir.at("file"), "x");
    win_test::writeFile(dir.at("Zwirbelhut"), "x");
    // The file stands in three places: as the direct parent, further up among the parents, and,
    // for dir.path(), under the folder's own name.
    for (const std::string& base : {dir.at("file"), dir.at("file\\deeper"), dir.path()}) {
        EnvSet local(L"LOCALAPPDATA", base);
        int err = 0;
        stateFolder(&err);
        EXPECT_NE(err, 0) << base;
        EXPECT_FALSE(isDirectory(dir.at("file"))) << base;
    }
}

TEST(OwnFiles, ANewFileNeverTakesANameThatIsThere) {
    TempDir dir;
    win_test::writeFile(dir.at("taken.txt"), "old");
    std::intptr_t handle = -1;
    // Windows compares names without regard to case, so TAKEN.TXT meets taken.txt.
    EXPECT_EQ(platform::fileCreate(dir.at("TAKEN.TXT").c_str(), &handle), ERROR_FILE_EXISTS);
    EXPECT_EQ(win_test::readFile(dir.at("taken.txt")), "old");
}

}  // namespace
