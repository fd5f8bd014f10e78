// Whole runs on real files for the guards of "/k": one run per directory by the directory's
// lock, named files that are no regular files, header reads that never block or read far, and
// the coder of the current directory taken only when no one else may change it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e_support.h"

namespace e2e {
namespace {

FileSpec part(const std::string& name, const std::string& original, int n = 1, int of = 1) {
    return text(name, partText(original, n, of, 30000));
}

// A second run in a directory that a run holds ends at once with status 200 and touches nothing;
// once the lock is given back (as at any end of the holder) the next run works.
TEST(DirectoryLock, SecondRunEndsTouchingNothing) {
    Sandbox box;
    box.put(part("foo.p01", "FOO.BIN", 1, 2));
    box.put(part("foo.p02", "FOO.BIN", 2, 2));
    int held = open(box.work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    RunSetup run;
    run.args = {"/k"};
    run.path = ZWIRB_STANDIN_DIR;
    Result busy = runPiped(box, run);
    ASSERT_FALSE(busy.timedOut) << busy.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(busy.out, &rest)) << busy.out;
    EXPECT_EQ(rest, msg("In diesem Verzeichnis arbeitet schon ein anderer Lauf von Zwirbelhut !\a"));
    EXPECT_EQ(busy.status, 200);
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{});
    EXPECT_EQ(box.names(), (std::vector<std::string>{"foo.p01", "foo.p02"}));
    close(held);

    Result free = runPiped(box, run);
    ASSERT_FALSE(free.timedOut) << free.out;
    EXPECT_EQ(free.status, 0) << free.out;
    EXPECT_EQ(box.names(), std::vector<std::string>{"foo.bin"});
}

// The lock holds while the coder runs: a run that the coder starts in the same directory finds
// it taken. The coder here is a script that starts zwirb once, then the stand-in.
TEST(DirectoryLock, HeldAgainstARunTheCoderStarts) {
    Sandbox box;
    box.put(part("foo.7pl", "FOO.BIN"));
    const std::string inner = box.aux + "/inner.sh";
    box.putExecutable(inner,
                      "#!/bin/sh\n[ -e " + box.aux + "/inner.status ] || { " + std::string(ZWIRB_EXE) +
                          " /d > " + box.aux + "/inner.out 2>&1 < /dev/null; echo $? > " + box.aux +
                          "/inner.status; }\nexec " + ZWIRB_STANDIN_DIR + "/7plus \"$@\"\n",
                      true);
    std::filesystem::create_directory(box.aux + "/bin");
    std::filesystem::copy_file(inner, box.aux + "/bin/7plus");
    chmod((box.aux + "/bin/7plus").c_str(), 0755);
    RunSetup run;
    run.path = box.aux + "/bin:" + ZWIRB_STANDIN_DIR;
    Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(fileContent(box.aux + "/inner.status"), "200\n");
}

// A named file that is there and no regular file is refused before any work; a name that is not
// there goes to the coder as ever.
TEST(NamedFile, OnlyRegularFilesAreHandedOver) {
    Sandbox box;
    std::filesystem::create_directory(box.work + "/mails");
    ASSERT_EQ(mkfifo((box.work + "/pipe").c_str(), 0644), 0);
    struct Case {
        std::string arg;
        std::string shown;
    };
    const Case cases[] = {{"mails", "mails"}, {"pipe", "pipe"}, {"/dev/zero", "/dev/zero"}};
    for (const Case& c : cases) {
        RunSetup run;
        run.args = {c.arg};
        run.path = ZWIRB_STANDIN_DIR;
        Result result = runPiped(box, run);
        ASSERT_FALSE(result.timedOut) << c.arg;
        std::string rest;
        EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
        EXPECT_EQ(rest, msg(c.shown + " ist kein gewöhnliches File !\a")) << c.arg;
        EXPECT_EQ(result.status, 6) << c.arg;
    }
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{});
}

// Header reads never block and look no further than 64 KiB: a correction file that is a link
// to a kernel file that blocks, and one of a gigabyte without a header line (sparse, so it costs
// no disk).
TEST(HeaderReads, NeverBlockNorReadFar) {
    Sandbox box;
    box.put(part("foo.7pl", "FOO.BIN"));
    ASSERT_EQ(symlink("/proc/kmsg", (box.work + "/kmsg.cor").c_str()), 0);
    int big = open((box.work + "/big.cor").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(ftruncate(big, 1L << 30), 0);
    close(big);
    RunSetup run;
    run.args = {"/k"};
    run.path = ZWIRB_STANDIN_DIR;
    Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{"foo.7pl"});
    EXPECT_EQ(box.names(), (std::vector<std::string>{"big.cor", "foo.bin", "kmsg.cor"}));
}

// Runs zwirb over the box and checks that the coder here (which logs its runs into aux/here.log)
// was taken, or passed over with its message while PATH's coder decoded; dir gets its mode back.
void expectCoderHere(const Sandbox& box, const std::string& dir, const char* name, bool taken) {
    RunSetup run;
    run.path = ZWIRB_STANDIN_DIR;
    Result result = runPiped(box, run);
    chmod(dir.c_str(), 0755);
    ASSERT_FALSE(result.timedOut) << name;
    EXPECT_EQ(result.status, 0) << name << result.out;
    EXPECT_EQ(fileContent(box.aux + "/here.log"), taken ? "here\n" : "") << name;
    const bool told = result.out.find("7plus im aktuellen Verzeichnis wird übergangen") != std::string::npos;
    EXPECT_EQ(told, !taken) << name << result.out;
    EXPECT_NE(result.out.find("Erfolgreich decodiert:\n  FOO.Pxx"), std::string::npos) << name << result.out;
}

// The coder of the current directory runs only while no one but the user (or root) may change
// it or the directory; otherwise it is passed over with a message and PATH's coder runs.
TEST(CoderHere, TakenOnlyWhenNoOneElseMayChangeIt) {
    struct Case {
        const char* name;
        mode_t coderMode;
        mode_t dirMode;
        bool taken;
    };
    const Case cases[] = {{"own", 0755, 0755, true},
                          {"coder writable by the group", 0775, 0755, false},
                          {"directory writable by all", 0755, 0777, false},
                          {"sticky directory writable by all", 0755, 01777, true}};
    for (const Case& c : cases) {
        Sandbox box;
        box.put(part("foo.7pl", "FOO.BIN"));
        const std::string here = box.work + "/7plus";
        box.putExecutable(
            here,
            "#!/bin/sh\necho here >> " + box.aux + "/here.log\nexec " + ZWIRB_STANDIN_DIR + "/7plus \"$@\"\n",
            true);
        chmod(here.c_str(), c.coderMode);
        chmod(box.work.c_str(), c.dirMode);
        expectCoderHere(box, box.work, c.name, c.taken);
    }
}

// A coder here that is a symbolic link is judged by the file that would run as well, every link
// followed, and by that file's directory: a link of the user's own to another's coder, or to one
// that others may change, is passed over like such a coder itself.
TEST(CoderHere, ALinkIsJudgedByTheFileItReaches) {
    struct Case {
        const char* name;
        mode_t coderMode;
        mode_t dirMode;  // of the coder's directory
        int owner;       // the coder's owner; -1: the user
        bool twoLinks;   // the link here reaches the coder through a second link
        bool taken;
    };
    const Case cases[] = {{"own coder", 0755, 0755, -1, false, true},
                          {"coder writable by all", 0777, 0755, -1, false, false},
                          {"coder writable by all, two links away", 0777, 0755, -1, true, false},
                          {"coder in a directory writable by all", 0755, 0777, -1, false, false},
                          {"coder in a sticky directory writable by all", 0755, 01777, -1, false, true},
                          {"another user's coder", 0755, 0755, 65534, false, false}};
    for (const Case& c : cases) {
        if (c.owner >= 0 && geteuid() != 0) continue;
        Sandbox box;
        box.put(part("foo.7pl", "FOO.BIN"));
        const std::string dir = box.aux + "/coder";
        std::filesystem::create_directory(dir);
        const std::string coder = dir + "/7plus";
        box.putExecutable(
            coder,
            "#!/bin/sh\necho here >> " + box.aux + "/here.log\nexec " + ZWIRB_STANDIN_DIR + "/7plus \"$@\"\n",
            true);
        chmod(coder.c_str(), c.coderMode);
        if (c.owner >= 0) {
            ASSERT_EQ(chown(coder.c_str(), static_cast<uid_t>(c.owner), static_cast<gid_t>(c.owner)), 0);
        }
        std::string reached = coder;
        if (c.twoLinks) {
            reached = box.aux + "/via";
            ASSERT_EQ(symlink(coder.c_str(), reached.c_str()), 0);
        }
        ASSERT_EQ(symlink(reached.c_str(), (box.work + "/7plus").c_str()), 0);
        chmod(dir.c_str(), c.dirMode);
        expectCoderHere(box, dir, c.name, c.taken);
    }
}

}  // namespace
}  // namespace e2e
