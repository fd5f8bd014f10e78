// The table of backend behaviour on the fake: its in-memory directory, with the rules of POSIX,
// or of Windows where ZWIRB_FAKE_WINDOWS is defined; the program is the fake's decoder, whose
// runs are answered by their first argument. Beside it, what only the fake has: its state folder
// over the world's environment, failing on request and kept from one world to the next when
// asked. Test code only.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/files.h"
#include "tests/backend/behaviour.h"

namespace backend_test {

namespace {

#ifdef ZWIRB_FAKE_WINDOWS
// Backs the shared behaviour table with the in-memory fake: prepare turns the entries into a
// fake::World and installs it, and the file functions pass their work on to the fake. One
// compile-time flag picks paths, rules and environment, so a build runs the table under a single
// set of rules. The FakeState tests install worlds of their own and look at them through the
// platform calls, to check where the state folder lies and when its files outlive an installation.
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

std::string programPath() { return windows ? "C:\\DOS\\7PLUS.EXE" : "/usr/bin/7plus"; }

}  // namespace

bool windowsRules() { return windows; }

void prepare(const std::vector<Entry>& entries) {
    fake::World world;
    world.rules = windows ? fake::Rules::windows : fake::Rules::posix;
    if (windows) {
        world.cwd = "C:\\HAM";
        world.env = {{"PATH", "C:\\DOS"}};
    }
    for (const Entry& e : entries) {
        fake::File f;
        f.name = e.name;
        f.content = e.content;
        f.directory = e.kind == EntryKind::directory;
        // Only the Windows rules get the hidden mark; under POSIX rules such an entry goes in as
        // an ordinary file.
        f.hidden = e.kind == EntryKind::hidden && windows;
        world.files.push_back(f);
    }
    // The keys must match what programEnding puts after the program path: programEnding(3) passes
    // "exit-3", which finds the run with code 3. Codes above 9 have no run here.
    for (int code = 0; code <= 9; code++) {
        fake::DecoderRun run;
        run.arg = "exit-" + std::to_string(code);
        run.code = code;
        world.decoder.push_back(run);
    }
    fake::install(world);
}

void writeFile(const std::string& name, const std::string& content) {
    fake::File f;
    f.name = name;
    f.content = content;
    fake::writeFile(f);
}

void rewriteKeepingStamp(const std::string& name, const std::string& content) {
    fake::rewriteKeepingStamp(name, content);
}

// The fake's call gives no result to pass on, so the answer is true in both directions.
bool protect(const std::string& name, bool on) {
    fake::protect(name, on);
    return true;
}

std::vector<std::string> programEnding(int code) { return {programPath(), "exit-" + std::to_string(code)}; }

std::string missingProgram() { return windows ? "C:\\NOWHERE\\7PLUS.EXE" : "/nowhere/7plus"; }

}  // namespace backend_test

namespace {

std::string stateFolderNow(int* err) {
    char out[platform::pathCapacity];
    *err = platform::stateFolder(out, sizeof out);
    // The buffer is read only after success; a failed call gives an empty string instead of unset
    // bytes.
    return *err == 0 ? std::string(out) : std::string();
}

// Under POSIX rules the defaults of fake::World stand, and the first expectation below rests on
// them. LOCALAPPDATA ends in a backslash on purpose of the check: the joined path must still hold
// a single separator.
fake::World worldOfRules() {
    fake::World world;
    if (backend_test::windowsRules()) {
        world.rules = fake::Rules::windows;
        world.cwd = "C:\\HAM";
        world.env = {{"PATH", "C:\\DOS"}, {"LOCALAPPDATA", "C:\\Users\\op\\AppData\\Local\\"}};
    }
    return world;
}

TEST(FakeState, TheFolderFollowsTheWorldsEnvironmentAndFailsOnRequest) {
    fake::World world = worldOfRules();
    fake::install(world);
    int err = -1;
    EXPECT_EQ(stateFolderNow(&err), backend_test::windowsRules() ? "C:\\Users\\op\\AppData\\Local\\Zwirbelhut"
                                                                 : "/home/op/.local/state/zwirbelhut");
    EXPECT_EQ(err, 0);
    // This replaces the whole environment, so LOCALAPPDATA is gone too and the Windows rules find
    // no folder. Under POSIX rules XDG_STATE_HOME wins over HOME, and its trailing slash is not
    // doubled.
    world.env = {{"XDG_STATE_HOME", "/var/state/"}, {"HOME", "/home/op"}};
    fake::install(world);
    EXPECT_EQ(stateFolderNow(&err), backend_test::windowsRules() ? "" : "/var/state/zwirbelhut");
    EXPECT_EQ(err, backend_test::windowsRules() ? platform::errorNotFound() : 0);
    world = worldOfRules();
    world.stateError = EACCES;
    fake::install(world);
    stateFolderNow(&err);
    EXPECT_EQ(err, EACCES);
}

TEST(FakeState, ItsFilesLastIntoTheNextWorldOnlyWhenKept) {
    fake::World world = worldOfRules();
    fake::install(world);
    int err = -1;
    const std::string path = stateFolderNow(&err) + platform::dirSeparator() + "memory";
    std::intptr_t handle = -1;
    ASSERT_EQ(platform::fileCreate(path.c_str(), &handle), 0);
    ASSERT_EQ(platform::fileWrite(handle, "kept\n", 5), 0);
    ASSERT_EQ(platform::fileClose(handle), 0);
    platform::FileIdentity made{};
    ASSERT_EQ(platform::fileIdentity(path.c_str(), &made), 0);
    // The counterpart outside the state folder, which must not last into the next world.
    ASSERT_EQ(platform::fileCreate("here.txt", &handle), 0);
    ASSERT_EQ(platform::fileClose(handle), 0);

    world.keepState = true;
    fake::install(world);
    platform::FileIdentity kept{};
    ASSERT_EQ(platform::fileIdentity(path.c_str(), &kept), 0);
    // Matching identities show that the file itself was carried over, not made anew under the same
    // name.
    EXPECT_TRUE(platform::sameFileUnchanged(made, kept));
    platform::FileIdentity here{};
    ASSERT_EQ(platform::fileIdentity("here.txt", &here), 0);
    // A missing name is no error for fileIdentity: it returns 0 and tells the absence through the
    // kind.
    EXPECT_EQ(here.kind, platform::kindNone);
    // The kept memory file exists at this point, yet collect does not list it among the world's
    // files.
    EXPECT_TRUE(fake::collect().files.empty());

    world.stateReadOnly = true;
    fake::install(world);
    EXPECT_EQ(platform::fileCreate((path + ".new").c_str(), &handle), EACCES);
    world.keepState = false;
    fake::install(world);
    ASSERT_EQ(platform::fileIdentity(path.c_str(), &kept), 0);
    EXPECT_EQ(kept.kind, platform::kindNone);
}

}  // namespace
