// The program's own files on POSIX: the folder of its memory as the environment names it, made
// for this user alone, refused where the environment names none or a file stands in its way;
// new files that are this user's alone and never take a link's name; a full disk reported.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using zwirb_test::InDirectory;
using zwirb_test::TempDir;

// An environment variable set (or unset, for null) while the object lives.
class EnvSet {
  public:
    EnvSet(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) before_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvSet() {
        if (before_) {
            setenv(name_.c_str(), before_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    EnvSet(const EnvSet&) = delete;
    EnvSet& operator=(const EnvSet&) = delete;

  private:
    std::string name_;
    std::optional<std::string> before_;
};

// The folder stateFolder names, or "" with its error number in *err.
std::string stateFolder(int* err) {
    char out[platform::pathCapacity];
    *err = platform::stateFolder(out, sizeof out);
    return *err == 0 ? std::string(out) : std::string();
}

// A directory that only its owner may enter, read or write.
bool privateDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

TEST(StateFolder, AnAbsoluteXdgStateHomeIsTakenAndMadeWithItsParents) {
    TempDir dir;
    EnvSet xdg("XDG_STATE_HOME", (dir.path() + "/a/b/").c_str());
    EnvSet home("HOME", dir.at("home").c_str());
    int err = -1;
    EXPECT_EQ(stateFolder(&err), dir.path() + "/a/b/zwirbelhut");
    EXPECT_EQ(err, 0);
    for (const char* made : {"a", "a/b", "a/b/zwirbelhut"})
        EXPECT_TRUE(privateDirectory(dir.at(made))) << made;
    EXPECT_FALSE(exists(dir.at("home")));
    // Once it is there, it is the folder as it is.
    EXPECT_EQ(stateFolder(&err), dir.path() + "/a/b/zwirbelhut");
    EXPECT_EQ(err, 0);
}

TEST(StateFolder, ARelativeOrEmptyXdgStateHomeIsPassedOverForHome) {
    TempDir dir;
    InDirectory in(dir.path());
    EnvSet home("HOME", dir.at("home").c_str());
    for (const char* ignored : {"relative/state", ""}) {
        EnvSet xdg("XDG_STATE_HOME", ignored);
        int err = -1;
        EXPECT_EQ(stateFolder(&err), dir.path() + "/home/.local/state/zwirbelhut") << ignored;
        EXPECT_EQ(err, 0);
        EXPECT_FALSE(exists(dir.at("relative")));
    }
    EXPECT_TRUE(privateDirectory(dir.at("home/.local/state/zwirbelhut")));
}

TEST(StateFolder, WithoutHomeTheEnvironmentNamesNoFolder) {
    EnvSet xdg("XDG_STATE_HOME", "relative/state");
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        EnvSet set("HOME", home);
        int err = -1;
        EXPECT_EQ(stateFolder(&err), "");
        EXPECT_EQ(err, platform::errorNotFound()) << (home == nullptr ? "unset" : "empty");
    }
}

TEST(StateFolder, AFileInTheWayIsNoFolder) {
    TempDir dir;
    zwirb_test::writeFile(dir.at("file"), "x");
    zwirb_test::writeFile(dir.at("zwirbelhut"), "x");
    EnvSet home("HOME", dir.at("home").c_str());
    // The file as the base, as a parent on the way, and as the folder itself.
    for (const std::string& base : {dir.at("file"), dir.at("file/deeper"), dir.path()}) {
        EnvSet xdg("XDG_STATE_HOME", base.c_str());
        int err = -1;
        stateFolder(&err);
        EXPECT_EQ(err, ENOTDIR) << base;
    }
}

TEST(StateFolder, APathLongerThanTheRoomIsRefused) {
    EnvSet xdg("XDG_STATE_HOME", "/tmp");
    char out[12];
    EXPECT_EQ(platform::stateFolder(out, sizeof out), platform::errorNameTooLong());
    EXPECT_STREQ(out, "");
}

TEST(OwnFiles, ANewFileIsThisUsersAloneAndNeverTakesALinksName) {
    TempDir dir;
    std::intptr_t handle = -1;
    ASSERT_EQ(platform::fileCreate(dir.at("own").c_str(), &handle), 0);
    EXPECT_EQ(platform::fileClose(handle), 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.at("own").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(symlink(dir.at("target").c_str(), dir.at("link").c_str()), 0);
    EXPECT_EQ(platform::fileCreate(dir.at("link").c_str(), &handle), EEXIST);
    EXPECT_FALSE(exists(dir.at("target")));
    EXPECT_EQ(platform::fileCreate(dir.at("own").c_str(), &handle), EEXIST);
}

TEST(OwnFiles, AFullDiskIsReported) {
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(platform::fileWrite(fd, "memory", 6), ENOSPC);
    close(fd);
}

}  // namespace
