// The table of backend behaviour on the POSIX backend: real files in a temporary directory, the
// test's own child program. Test code only.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/backend/behaviour.h"
#include "tests/posix/test_support.h"

namespace backend_test {

namespace {

// Puts the behaviour table on real files: prepare makes a fresh temporary directory, fills it and
// moves the process into it, and the functions that take a file name resolve it against that
// directory. They use current without a check, so prepare has to run first. The working directory
// belongs to the whole process; before keeps the one found at the first prepare.
std::unique_ptr<zwirb_test::TempDir> current;
std::string before;

}  // namespace

bool windowsRules() { return false; }

void prepare(const std::vector<Entry>& entries) {
    if (before.empty()) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr) before = cwd;
    }
    // The process steps out first, because the next assignment destroys the previous TempDir while
    // it would still be the working directory.
    if (current && chdir(before.c_str()) != 0) ADD_FAILURE() << "back to " << before;
    current = std::make_unique<zwirb_test::TempDir>();
    for (const Entry& e : entries) {
        if (e.kind == EntryKind::directory) {
            ASSERT_EQ(mkdir(current->at(e.name).c_str(), 0755), 0) << e.name;
        } else {
            zwirb_test::writeFile(current->at(e.name), e.content);
        }
    }
    ASSERT_EQ(chdir(current->path().c_str()), 0);
}

void writeFile(const std::string& name, const std::string& content) {
    zwirb_test::writeFile(current->at(name), content);
}

void rewriteKeepingStamp(const std::string& name, const std::string& content) {
    const std::string path = current->at(name);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0) << name;
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << name;
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // Truncating and writing both move the modification time, so the times read beforehand are put
    // back last, through the same descriptor.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(futimens(fd, times), 0);
    close(fd);
}

bool protect(const std::string& name, bool on) {
    const std::string path = current->at(name);
    // An immutable file takes no other mode: the flag goes first and comes last.
    auto immutable = [&path](bool set) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        // The present flags are read first so that only the immutable bit changes and the others
        // are written back as found.
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = set ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    };
    if (!on && geteuid() == 0 && !immutable(false)) return false;
    if (chmod(path.c_str(), on ? 0444 : 0644) != 0) return false;
    // Mode bits do not hold root back, so root needs the immutable flag as well. For other users
    // the chmod is enough and the flag is not tried; where root cannot set it, the result is
    // false.
    return !on || geteuid() != 0 || immutable(true);
}

std::vector<std::string> programEnding(int code) { return {ZWIRB_CHILD_PROBE, "exit", std::to_string(code)}; }

std::string missingProgram() { return current->at("no-such-program"); }

}  // namespace backend_test
