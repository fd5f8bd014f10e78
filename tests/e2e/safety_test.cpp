// Whole runs that tempt the program to delete, open or start what it must not: names that look
// like options, a failed decode beside a decoded one of the same base name, a decoded file that
// looks like a part, near-miss extensions, write-protected parts, long paths and long PATH
// values. Every fixture is written here; the stand-in decoder codes nothing.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kCleanup = msg("Erfolgreich decodierte Quellfiles werden gelöscht.");

// A part or correction file of the given name, with the header lines the Unix coder writes.
FileSpec part(const std::string& name, const std::string& original, int n = 1, int of = 1) {
    return text(name, partText(original, n, of, 30000));
}
FileSpec correction(const std::string& name, const std::string& target) {
    return text(name, correctionText(target, 30000, 2));
}

struct SafetyRun {
    std::string name;
    std::vector<std::string> args = {};
    std::vector<FileSpec> files;
    std::string script = {};
    std::string out;  // after the banner
    int status;
    std::vector<std::string> calls = {};  // "ARG|ARG" per decoder call
    std::vector<std::string> left;        // the directory afterwards
    bool anyOrder = false;                // the directory's order decides which file comes first
};

const std::string kNothingFound = "Keine 7Plus-Files gefunden !\a\nHilfe mit zwirb -h\n";

const SafetyRun kSafetyRuns[] = {
    // A name beginning with "-" reaches the coder as a file, in its real spelling.
    {.name = "dash_named_set_and_correction",
     .args = {"/k"},
     .files = {part("-k.p01", "-K.BIN", 1, 3), part("-k.p02", "-K.BIN", 2, 3), part("-k.p03", "-K.BIN", 3, 3),
               correction("-c.cor", "-K.BIN")},
     .script = standinWrites("./-k.p01", "-k.bin", wholeOriginal("data\n", 30000)),
     .out = msg("Korrektur von -K.Pxx mit -C.COR") + coder("./-c.cor") + decoding("-K") + coder("./-k.p01") +
            wrote("-k.bin") + kCleanup + report({"-K"}, {}) + filesWritten({"-K.Pxx: -k.bin"}) + deleted(4),
     .status = 0,
     .calls = {"./-c.cor", "./-k.p01"},
     .left = {"-k.bin"}},
    {.name = "dash_named_mail_with_g",
     .args = {"/g"},
     .files = {text("-mail.txt", "Hallo\n")},
     .out = msg("Extrahieren von 7Plus-Files aus -MAIL.TXT") + coder("./-mail.txt -x") +
            msg("Keine Files zum Decodieren extrahiert !"),
     .status = 0,
     .calls = {"./-mail.txt|-x"},
     .left = {"-mail.txt"}},
    // Each file goes only with the entry it belongs to.
    {.name = "failed_single_part_beside_decoded_set",
     .args = {"/k"},
     .files = {part("prog.p01", "PROG.EXE", 1, 2), part("prog.p02", "PROG.EXE", 2, 2),
               part("prog.7pl", "PROG.DOC")},
     .script = "prog.7pl exit 11\n",
     .out = decoding("PROG") + coder("prog.p01") + decoding("PROG") + coder("prog.7pl") + ended(11) +
            msg("Decodierung von PROG.Pxx nicht erfolgreich.") + kCleanup + report({"PROG"}, {"PROG"}) +
            incomplete({"PROG.DOC: 1 von 1 Teilen"}) + filesWritten({"PROG.Pxx: prog.exe"}) + deleted(2),
     .status = 0,
     .calls = {"prog.p01", "prog.7pl"},
     .left = {"prog.7pl", "prog.exe"},
     .anyOrder = true},
    {.name = "failed_set_beside_decoded_single_part",
     .args = {"/k"},
     .files = {part("prog.p01", "PROG.EXE", 1, 2), part("prog.p02", "PROG.EXE", 2, 2),
               part("prog.7pl", "PROG.DOC"), correction("prog.cor", "PROG.EXE")},
     .script = "prog.cor exit 0\nprog.p01 exit 11\n",
     .out = msg("Korrektur von PROG.Pxx mit PROG.COR") + coder("prog.cor") + decoding("PROG") +
            coder("prog.p01") + ended(11) + msg("Decodierung von PROG.Pxx nicht erfolgreich.") +
            decoding("PROG") + coder("prog.7pl") + kCleanup + report({"PROG"}, {"PROG"}) +
            incomplete({"PROG.EXE: 2 von 2 Teilen"}) + filesWritten({"PROG.7PL: prog.doc"}) + deleted(1),
     .status = 0,
     .calls = {"prog.cor", "prog.p01", "prog.7pl"},
     .left = {"prog.cor", "prog.doc", "prog.p01", "prog.p02"},
     .anyOrder = true},
    // Spellings that differ only in case are two sets, each deleted only as its own source.
    {.name = "case_twins_each_with_its_own_entry",
     .args = {"/k"},
     .files = {part("FOO.P01", "FOO.BIN", 1, 2), part("FOO.P02", "FOO.BIN", 2, 2),
               part("foo.p01", "FOO.DAT", 1, 2), part("foo.p02", "FOO.DAT", 2, 2)},
     .script = "FOO.P01 exit 11\n" + standinWrites("foo.p01", "foo.dat", wholeOriginal("data\n", 30000)),
     .out = decoding("FOO") + coder("FOO.P01") + ended(11) +
            msg("Decodierung von FOO.Pxx nicht erfolgreich.") + decoding("FOO~1") + coder("foo.p01") +
            wrote("foo.dat") + kCleanup + report({"FOO~1"}, {"FOO"}) +
            incomplete({"FOO.BIN: 2 von 2 Teilen"}) + filesWritten({"FOO~1.Pxx: foo.dat"}) + deleted(2),
     .status = 0,
     .calls = {"FOO.P01", "foo.p01"},
     .left = {"FOO.P01", "FOO.P02", "foo.dat"},
     .anyOrder = true},
    // The decoded file quotes a part of its own set: it is the result, never a source.
    {.name = "decoded_mail_quoting_a_part_stays",
     .args = {"/k"},
     .files = {part("log.p01", "LOG.PKT", 1, 2), part("log.p02", "LOG.PKT", 2, 2)},
     .script = standinWrites(
         "log.p01", "log.pkt",
         wholeOriginal(" go_7+. 001 of 002 LOG.PKT      0030000 0840 021 (7PLUS v2.2)\n", 30000)),
     .out = decoding("LOG") + coder("log.p01") + wrote("log.pkt") + kCleanup + report({"LOG"}, {}) +
            filesWritten({"LOG.Pxx: log.pkt"}) + deleted(2),
     .status = 0,
     .calls = {"log.p01"},
     .left = {"log.pkt"}},
    {.name = "decoded_file_named_like_a_part_stays",
     .args = {"/k"},
     .files = {part("x.p01", "X.P0A", 1, 2), part("x.p02", "X.P0A", 2, 2)},
     .script = standinWrites(
         "x.p01", "x.p0a",
         wholeOriginal(" go_7+. 001 of 002 X.P0A        0030000 0840 021 (7PLUS v2.2)\n", 30000)),
     .out = decoding("X") + coder("x.p01") + wrote("x.p0a") + kCleanup + report({"X"}, {}) +
            filesWritten({"X.Pxx: x.p0a"}) + deleted(2),
     .status = 0,
     .calls = {"x.p01"},
     .left = {"x.p0a"}},
    // Near misses of the part extensions keep their files, header line or not.
    {.name = "near_miss_extensions_stay",
     .args = {"/k"},
     .files = {part("foo.p01", "FOO.BIN", 1, 2), part("foo.p02", "FOO.BIN", 2, 2),
               correction("foo.cor", "FOO.BIN"), part("foo.p0", "FOO.BIN"), part("foo.p001", "FOO.BIN"),
               part("foo.pg1", "FOO.BIN"), part("foo.pzz", "FOO.BIN"), part("foo.7p", "FOO.BIN"),
               part("foo.7plx", "FOO.BIN"), part("foo.p1", "FOO.BIN"), part("foo.p00", "FOO.BIN"),
               part("foo.pas", "FOO.BIN"), text("foo.err", "error report\n")},

     .out = msg("Korrektur von FOO.Pxx mit FOO.COR") + coder("foo.cor") + decoding("FOO") + coder("foo.p01") +
            kCleanup + report({"FOO"}, {}) + filesWritten({"FOO.Pxx: foo.bin"}) + deleted(3),
     .status = 0,
     .calls = {"foo.cor", "foo.p01"},
     .left = {"foo.7p", "foo.7plx", "foo.bin", "foo.err", "foo.p0", "foo.p00", "foo.p001", "foo.p1",
              "foo.pas", "foo.pg1", "foo.pzz"}},
    // A correction file without a target never reaches a hidden ".p01".
    {.name = "correction_without_target",
     .args = {"/c"},
     .files = {text("foo.cor", " go_text. FOO.COR\n"), part(".p01", "X.BIN")},
     .out = kNothingFound,
     .status = 0,
     .left = {".p01", "foo.cor"}},
    {.name = "empty_parameter_ignored",
     .args = {""},
     .files = {text("notes.txt", "73\n")},
     .out = kNothingFound,
     .status = 0,
     .left = {"notes.txt"}},
    {.name = "options_whole_and_in_order",
     .args = {"-y", "-k", "-f", "-g", "-abc"},
     .files = {part("qsl.7pl", "QSL.TXT")},
     .out = decoding("QSL") + coder("qsl.7pl -y -k -f -g") + report({"QSL"}, {}) +
            filesWritten({"QSL.7PL: qsl.txt"}),
     .status = 0,
     .calls = {"qsl.7pl|-y|-k|-f|-g"},
     .left = {"qsl.7pl", "qsl.txt"}},
    // The 64-bit coder refuses corrections without -f: said, with what to do where the
    // correction's stamp is the set's.
    {.name = "refused_correction_reported",
     .files = {part("foo.7pl", "FOO.BIN"), correction("foo.cor", "FOO.BIN")},
     .script = "foo.cor exit 18\n",
     .out =
         msg("Korrektur von FOO.Pxx mit FOO.COR") + coder("foo.cor") + ended(18) +
         msg("Fehler beim Korrigieren von FOO mit FOO.COR") +
         msg("Die Korrektur gehört zu diesem File, 7PLUS nimmt sie nur mit -f: mit zwirb -f noch einmal starten.") +
         decoding("FOO") + coder("foo.7pl") + report({"FOO"}, {}) + filesWritten({"FOO.7PL: foo.bin"}),
     .status = 0,
     .calls = {"foo.cor", "foo.7pl"},
     .left = {"foo.7pl", "foo.bin", "foo.cor"}},
    {.name = "name_too_long_refused",
     .args = {std::string(4096, 'n')},
     .files = {part("qsl.7pl", "QSL.TXT")},
     .out = msg("Filename zu lang !\a"),
     .status = 6,
     .left = {"qsl.7pl"}},
};

// The lines of a text in byte order, for runs whose order the directory decides.
std::string sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

void PrintTo(const SafetyRun& c, std::ostream* os) { *os << c.name; }

class SafetyTest : public ::testing::TestWithParam<SafetyRun> {};

TEST_P(SafetyTest, OnlyWhatIsMeant) {
    const SafetyRun& c = GetParam();
    Sandbox box;
    for (const FileSpec& file : c.files) box.put(file);
    RunSetup run;
    run.args = c.args;
    run.path = ZWIRB_STANDIN_DIR;
    run.script = c.script;
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    std::string rest;
    EXPECT_TRUE(splitBanner(result.out, &rest)) << result.out;
    std::string out = c.out;
    std::vector<std::string> calls = box.decoderCalls();
    std::vector<std::string> expectedCalls = c.calls;
    if (c.anyOrder) {
        rest = sortedLines(rest);
        out = sortedLines(out);
        std::sort(calls.begin(), calls.end());
        std::sort(expectedCalls.begin(), expectedCalls.end());
    }
    EXPECT_EQ(rest, out);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(calls, expectedCalls);
    std::vector<std::string> left = c.left;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(box.names(), left);
}

INSTANTIATE_TEST_SUITE_P(Runs, SafetyTest, ::testing::ValuesIn(kSafetyRuns),
                         [](const auto& info) { return info.param.name; });

// Sets or clears the immutable flag; false where the file system has none.
bool setImmutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

// A file this user may not write is protected, as rm has it: the run ends at it with the error
// number and deletes nothing after it. For root only an immutable file is protected, so as root
// the read-only case also runs as an ordinary user.
TEST(Protected, PartFileEndsTheCleanup) {
    struct ProtectCase {
        const char* name;
        bool immutable;
        int asUser;
    };
    const ProtectCase protectCases[] = {
        {"read-only", false, -1}, {"read-only as nobody", false, 65534}, {"immutable", true, -1}};
    for (const ProtectCase& c : protectCases) {
        if (c.asUser >= 0 && geteuid() != 0) continue;
        Sandbox box;
        for (const FileSpec& f : {part("foo.p01", "FOO.BIN", 1, 2), part("foo.p02", "FOO.BIN", 2, 2)})
            box.put(f);
        const std::string guarded = box.work + "/foo.p01";
        if (c.immutable) {
            if (geteuid() != 0 || !setImmutable(guarded, true)) {
                std::printf("[ SKIPPED  ] %s: needs root and a file system with the immutable flag\n",
                            c.name);
                continue;
            }
        } else {
            chmod(guarded.c_str(), 0444);
        }
        if (c.asUser >= 0) {
            chmod(fs::path(box.work).parent_path().c_str(), 0755);
            chmod(box.aux.c_str(), 0777);
            chmod(box.work.c_str(), 0777);
            chmod((box.work + "/foo.p02").c_str(), 0666);
        }
        const bool guardedFirst = box.listingOrder({"foo.p01", "foo.p02"}).front() == "foo.p01";
        RunSetup run;
        run.args = {"/k"};
        run.path = ZWIRB_STANDIN_DIR;
        run.asUser = c.asUser;
        if (c.asUser >= 0) {
            // The other user starts the stand-in from a folder it may enter.
            run.path = box.aux + "/coder";
            fs::create_directory(run.path);
            fs::copy_file(std::string(ZWIRB_STANDIN_DIR) + "/7plus", run.path + "/7plus");
            chmod(run.path.c_str(), 0755);
            chmod((run.path + "/7plus").c_str(), 0755);
        }
        const Result result = runPiped(box, run);
        if (c.immutable) setImmutable(guarded, false);
        ASSERT_FALSE(result.timedOut) << result.out;
        const bool rootMayWrite = !c.immutable && c.asUser < 0 && geteuid() == 0;
        if (rootMayWrite) {
            EXPECT_EQ(result.status, 0) << c.name;
            EXPECT_EQ(box.names(), std::vector<std::string>{"foo.bin"}) << c.name;
            continue;
        }
        const int expected = c.immutable ? EPERM : EACCES;
        EXPECT_EQ(result.status, expected) << c.name;
        char report[64];
        std::snprintf(report, sizeof report, "Runtime error %03d at cleanupPhase.\n", expected);
        EXPECT_EQ(result.err, report) << c.name;
        // The walk's order decides whether foo.p02 came first; nothing after foo.p01 goes.
        std::vector<std::string> names = box.names();
        EXPECT_TRUE(std::find(names.begin(), names.end(), "foo.p01") != names.end()) << c.name;
        if (guardedFirst) {
            EXPECT_EQ(names, (std::vector<std::string>{"foo.bin", "foo.p01", "foo.p02"})) << c.name;
        }
    }
}

// A source that another program rewrites in place while the run works (the same file, the same
// length, its stamp set back) is not the file the run noted and stays. The coder here rewrites
// one byte of the set's second part before it decodes the set.
TEST(Cleanup, ASourceRewrittenInPlaceWithItsStampSetBackStays) {
    Sandbox box;
    for (const FileSpec& f : {part("foo.p01", "FOO.BIN", 1, 2), part("foo.p02", "FOO.BIN", 2, 2)}) box.put(f);
    const std::string before = fileContent(box.work + "/foo.p02");
    ASSERT_GT(before.size(), 100u);
    fs::create_directory(box.aux + "/bin");
    box.putExecutable(box.aux + "/bin/7plus",
                      "#!/bin/sh\n"
                      "touch -r foo.p02 " +
                          box.aux +
                          "/stamp\n"
                          "printf '#' | dd of=foo.p02 bs=1 seek=70 conv=notrunc 2>/dev/null\n"
                          "touch -r " +
                          box.aux +
                          "/stamp foo.p02\n"
                          "exec " +
                          ZWIRB_STANDIN_DIR + "/7plus \"$@\"\n",
                      true);
    struct stat noted {};
    ASSERT_EQ(stat((box.work + "/foo.p02").c_str(), &noted), 0);
    RunSetup run;
    run.args = {"/k"};
    run.path = box.aux + "/bin:" + userPath();
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find(deleted(1)), std::string::npos) << result.out;
    EXPECT_EQ(box.names(), (std::vector<std::string>{"foo.bin", "foo.p02"}));
    // The coder did what it is here for: one byte other, the length and the stamp as they were.
    struct stat after {};
    ASSERT_EQ(stat((box.work + "/foo.p02").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, noted.st_ino);
    EXPECT_EQ(after.st_size, noted.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, noted.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, noted.st_mtim.tv_nsec);
    EXPECT_NE(fileContent(box.work + "/foo.p02"), before);
}

// Paths are never cut: a decoder deep under a long directory, a PATH longer than 255 bytes with
// a decoy at the cut, and a source named by a long path.
TEST(LongPaths, NothingIsCut) {
    Sandbox box;
    const std::string deep = box.aux + "/" + std::string(120, 'd') + "/bin";
    fs::create_directories(deep);
    fs::copy_file(std::string(ZWIRB_STANDIN_DIR) + "/7plus", deep + "/7plus");
    // A decoy where a cut decoder path or a cut PATH entry would lead.
    const std::string decoy = "#!/bin/sh\necho decoy >> " + box.aux + "/decoy.log\nexit 0\n";
    box.putExecutable(deep.substr(0, 79), decoy, true);
    std::string path;
    for (int i = 0; i < 30; i++) path += box.aux + "/empty:";
    path += deep;
    ASSERT_GT(path.size(), 255u);
    const std::string mailDir = box.aux + "/" + std::string(90, 'm');
    fs::create_directories(mailDir);
    std::ofstream(mailDir + "/mail.txt") << "Hallo\n";
    box.put(part("qsl.7pl", "QSL.TXT"));

    RunSetup run;
    run.args = {"/a", mailDir + "/mail.txt"};
    run.path = path;
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{mailDir + "/mail.txt|-x", "qsl.7pl"}));
    EXPECT_EQ(fileContent(box.aux + "/decoy.log"), "");
}

// Makes the directories of path below base one at a time (the whole may pass PATH_MAX) and
// writes the files into the last; false when the file system refuses.
bool makeDeep(const std::string& base, const std::vector<std::string>& components,
              const std::vector<FileSpec>& files) {
    int dir = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (const std::string& c : components) {
        if (dir < 0 || mkdirat(dir, c.c_str(), 0755) != 0) return false;
        int next = openat(dir, c.c_str(), O_RDONLY | O_DIRECTORY);
        close(dir);
        dir = next;
    }
    for (const FileSpec& f : files) {
        int fd = openat(dir, f.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, f.text.data(), f.text.size()) != static_cast<ssize_t>(f.text.size()))
            return false;
        close(fd);
    }
    close(dir);
    return true;
}

// Deep working directories: at 250 to 254 bytes the patterns still fit whole, and a directory
// deeper than any path is worked in as ".". The stand-in cannot name a directory that deep, so
// its calls there carry "[?]".
TEST(DeepDirectories, CorrectedAndDecoded) {
    for (std::size_t length : {250, 251, 252, 253, 254, 5000}) {
        Sandbox box;
        std::vector<std::string> components;
        std::string path = box.work;
        while (path.size() < length) {
            // Components of up to 200 bytes, never leaving a gap of one byte ("/" alone).
            std::string c(std::min<std::size_t>(length - path.size() - 1, 200), 'd');
            if (length - path.size() - 1 - c.size() == 1) c.pop_back();
            components.push_back(c);
            path += "/" + c;
        }
        ASSERT_TRUE(length > 4096 || path.size() == length) << path.size();
        ASSERT_TRUE(
            makeDeep(box.work, components, {part("foo.p01", "FOO.BIN"), correction("foo.cor", "FOO.BIN")}));
        box.work = path;
        RunSetup run;
        run.path = ZWIRB_STANDIN_DIR;
        const Result result = runPiped(box, run);
        ASSERT_FALSE(result.timedOut) << length;
        EXPECT_EQ(result.status, 0) << length << result.err;
        const std::string where = length > 4096 ? "[?] " : "";
        EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{where + "foo.cor", where + "foo.p01"}))
            << length;
        EXPECT_NE(result.out.find("Erfolgreich decodiert:\n  FOO.Pxx"), std::string::npos) << result.out;
    }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A directory that cannot be listed (here: no descriptor left for it) is no empty directory: the
// run ends with the fatal error ending and the error's number, never with "nothing found".
TEST(LoudFailures, AWalkThatCannotOpenTheDirectoryEndsTheRun) {
    Sandbox box;
    for (const FileSpec& f : partSet("logbook", "LOGBOOK.DAT", 3)) box.put(f);
    const std::string command = std::string("ulimit -n 4 && exec ") + ZWIRB_EXE;
    const Result result =
        runProgram(box.work, "/usr/bin/env",
                   {"HOME=" + box.aux, std::string("PATH=") + ZWIRB_STANDIN_DIR + ":/usr/bin:/bin", "/bin/sh",
                    "-c", command});
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, EMFILE) << result.out;
    EXPECT_NE(result.out.find("Runtime error 024 at walkStart."), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Keine 7Plus-Files gefunden"), std::string::npos) << result.out;
    EXPECT_TRUE(box.decoderCalls().empty());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The run works in the directory it started in, not in whatever its path names later: the coder
// renames the directory at its first decode, or puts a new one with a set of its own in its
// place, and the run goes on in its own, decodes and deletes there, and touches nothing else.
TEST(HeldDirectory, ARenameOrReplacementOfItsPathChangesNothing) {
    struct Case {
        const char* what;
        const char* move;     // shell commands run once, at the first decode, for {work}
        const char* movedTo;  // where the run's directory is afterwards
    };
    const Case cases[] = {
        {"renamed", "mv {work} {work}2", "{work}2"},
        {"replaced", "mv {work} {work}.old && mkdir {work} && cp {aux}/c.7pl {work}/c.7pl", "{work}.old"},
    };
    for (const Case& c : cases) {
        Sandbox box;
        box.put(text("a.7pl", partText("A.BIN", 1, 1, 3000)));
        box.put(text("b.7pl", partText("B.BIN", 1, 1, 3000)));
        writeFile(box.aux + "/c.7pl", partText("C.BIN", 1, 1, 3000));
        fs::create_directory(box.aux + "/bin");
        const std::vector<std::pair<std::string, std::string>> keys = {{"work", box.work}, {"aux", box.aux}};
        box.putExecutable(box.aux + "/bin/7plus",
                          fill("#!/bin/sh\n[ -e {aux}/moved ] || { touch {aux}/moved; " +
                                   std::string(c.move) + "; }\nexec " + ZWIRB_STANDIN_DIR + "/7plus \"$@\"\n",
                               keys),
                          true);
        RunSetup run;
        run.args = {"/k"};
        run.path = box.aux + "/bin:" + userPath();
        const Result result = runPiped(box, run);
        ASSERT_FALSE(result.timedOut) << c.what;
        EXPECT_EQ(result.status, 0) << c.what << result.out;
        EXPECT_NE(result.out.find(deleted(2)), std::string::npos) << c.what << result.out;
        std::vector<std::string> held;
        for (const auto& entry : fs::directory_iterator(fill(c.movedTo, keys))) {
            held.push_back(entry.path().filename().string());
        }
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, (std::vector<std::string>{"a.bin", "b.bin"})) << c.what;
        const std::vector<std::string> atThePath =
            fs::exists(box.work) ? box.names() : std::vector<std::string>{};
        EXPECT_EQ(atThePath, std::string(c.what) == "replaced" ? std::vector<std::string>{"c.7pl"}
                                                               : std::vector<std::string>{})
            << c.what;
        std::error_code ec;
        fs::remove_all(fill(c.movedTo, keys), ec);
    }
}

// On an overlay the watch never sees a change made in a layer below it, so the run trusts no
// reading there: the last part of a set that arrives in the lower layer while another set is
// decoded makes its set whole, and "/k" deletes both its parts.
TEST(WatchTrust, AnOverlayWhoseLowerLayerChangesIsListedAgain) {
    Sandbox box;
    const std::string lower = box.aux + "/lower", upper = box.aux + "/upper", scratch = box.aux + "/scratch";
    for (const std::string& dir : {lower, upper, scratch}) fs::create_directory(dir);
    for (const char* base : {"a", "b"}) {
        const std::string original = std::string(1, static_cast<char>(base[0] - 'a' + 'A')) + ".BIN";
        writeFile(lower + "/" + base + ".p01", partText(original, 1, 2, 3000));
        writeFile(box.aux + "/" + base + ".p02", partText(original, 2, 2, 3000));
    }
    const std::string options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + scratch;
    if (mount("overlay", box.work.c_str(), "overlay", 0, options.c_str()) != 0) {
        GTEST_SKIP() << "an overlay needs root and overlayfs: mount failed with " << std::strerror(errno);
    }
    // The first set the walk meets is not decoded; its run puts the other set's last part into the
    // lower layer, so nothing changes through the overlay.
    fs::create_directory(box.aux + "/bin");
    box.putExecutable(
        box.aux + "/bin/7plus",
        fill("#!/bin/sh\nif [ ! -e {aux}/first ]; then touch {aux}/first\n"
             "  if [ \"$1\" = a.p01 ]; then cp {aux}/b.p02 {lower}; else cp {aux}/a.p02 {lower}; fi\n"
             "  exit 2\nfi\nexec {standin}/7plus \"$@\"\n",
             {{"aux", box.aux}, {"lower", lower}, {"standin", ZWIRB_STANDIN_DIR}}),
        true);
    RunSetup run;
    run.args = {"/d", "/k"};
    run.path = box.aux + "/bin:" + userPath();
    const Result result = runPiped(box, run);
    const std::vector<std::string> names = box.names();
    umount2(box.work.c_str(), MNT_DETACH);
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    const bool aFirst = std::find(names.begin(), names.end(), "a.p01") != names.end();
    EXPECT_EQ(names, aFirst ? (std::vector<std::string>{"a.p01", "b.bin"})
                            : (std::vector<std::string>{"a.bin", "b.p01"}))
        << result.out;
}

}  // namespace
}  // namespace e2e
