// Whole runs of a watch ("/w") with the stand-in coder: the seeded arrival test, the ends by a
// signal and by Esc, a decode ended by the stop, the options refused without a terminal, the
// lock held for the whole watch, an incomplete set that waits without a word, a failed set that
// waits for a change, and a second watch over the same mailbox.

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <cerrno>
#include <cstring>
#include <regex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

#include "e2e_support.h"
#include "tests/standin_header.h"
#include "watch_arrivals.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kWatching = "Zwirbelhut beobachtet dieses Verzeichnis, Ruhezeit 200 ms.";
const std::string kEnded = "Beobachtung beendet: ";

RunSetup watchRun(const std::vector<std::string>& args) {
    RunSetup run;
    run.args = args;
    run.path = ZWIRB_STANDIN_DIR;
    run.extraEnv = {"ZWIRB_SETTLE=0.2"};
    return run;
}

// The sets of the stand-in: its parts as the Unix coder writes them, the original as the
// stand-in decodes it.
SentSet standinSet(const std::string& base, int size, int parts, std::mt19937&) {
    std::string upper = base;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SentSet set{base + ".bin", decodedContent("decoded by the stand-in\n", size), {}};
    for (int k = 1; k <= parts; ++k) {
        char ext[16];
        std::snprintf(ext, sizeof ext, parts == 1 ? ".7pl" : ".p%02x", k);
        set.parts.emplace_back(base + ext, partText(upper + ".BIN", k, parts, size));
    }
    return set;
}

std::vector<unsigned> arrivalSeeds() {
    if (const char* seed = std::getenv("ZWIRB_TEST_SEED")) return {static_cast<unsigned>(std::atoi(seed))};
    return {7, 19};
}

class ArrivalTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(ArrivalTest, EverySetCompleteAtTheEndIsDecodedOnceAndNothingElseIsTouched) {
    ArrivalCoder coder{standinSet, true, {"incomplete set", "unsettled", "nicht erfolgreich"}};
    RunSetup run = watchRun({});
    // Each coder run checks that what it reads has settled and is whole, then takes a moment, so
    // that files come while a batch works.
    run.extraEnv.push_back("ZWIRB_STANDIN_WHOLE=1");
    run.extraEnv.push_back("ZWIRB_STANDIN_SETTLED_MS=250");
    run.extraEnv.push_back("ZWIRB_STANDIN_PAUSE_MS=100");
    checkArrivals(GetParam(), coder, run);
}

INSTANTIATE_TEST_SUITE_P(Watch, ArrivalTest, ::testing::ValuesIn(arrivalSeeds()));

// ---- Ends ----

struct EndRun {
    const char* name;
    int signal;
};
void PrintTo(const EndRun& c, std::ostream* os) { *os << c.name; }

const EndRun kEndRuns[] = {{"sigterm", SIGTERM}, {"sighup", SIGHUP}, {"sigint", SIGINT}};

class EndTest : public ::testing::TestWithParam<EndRun> {};

// An idle watch ends by each signal with its summary and status 0, and says nothing else while
// it is idle: the first batch found nothing to do.
TEST_P(EndTest, SignalEndsTheWatchWithItsSummary) {
    Sandbox box;
    box.put(text("readme.txt", "no parts here\n"));
    Background zwirb(box, watchRun({"/w"}));
    ASSERT_TRUE(zwirb.waitFor(kWatching)) << zwirb.output();
    ASSERT_TRUE(zwirb.waitQuiet(600));
    zwirb.signal(GetParam().signal);
    const Result result = zwirb.finish();
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0);
    std::string rest;
    ASSERT_TRUE(splitBanner(result.out, &rest)) << result.out;
    const std::regex expected(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n\n" + kWatching + "\n" +
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n\nBeobachtung beendet: 0 Sets decodiert.\n");
    EXPECT_TRUE(std::regex_match(rest, expected)) << rest;
    EXPECT_TRUE(box.decoderCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Watch, EndTest, ::testing::ValuesIn(kEndRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// A decode under way when the stop comes is given its moment, then ended: the coder is gone,
// its metafile and the short original it wrote are removed, the parts stay, and the watch ends
// with status 0. The set waits, since its decode never finished.
TEST(Watch, StopEndsADecodeUnderWayAndCleansUp) {
    Sandbox box;
    for (const FileSpec& part : partSet("slow", "SLOW.BIN", 2, 6000)) box.put(part);
    const std::string dir = box.aux + "/coder";
    fs::create_directories(dir);
    box.putExecutable(dir + "/7plus",
                      "#!/bin/sh\necho $$ > " + box.aux +
                          "/coder.pid\nprintf short > slow.bin\n: > slow.7mf\n"
                          "echo coder-hangs\nexec sleep 30\n",
                      true);
    RunSetup run = watchRun({"/w"});
    run.path = dir + ":" + userPath();
    Background zwirb(box, run);
    ASSERT_TRUE(zwirb.waitFor("coder-hangs")) << zwirb.output();
    zwirb.signal(SIGTERM);
    const Result result = zwirb.finish();
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    const pid_t coderPid = std::atoi(fileContent(box.aux + "/coder.pid").c_str());
    ASSERT_GT(coderPid, 0);
    EXPECT_NE(kill(coderPid, 0), 0) << "the coder outlived the watch";
    EXPECT_EQ(box.names(), (std::vector<std::string>{"slow.p01", "slow.p02"}));
    EXPECT_NE(result.out.find(msg("Decodierung von SLOW.Pxx nicht erfolgreich: slow.bin ist kürzer als das "
                                  "Original (5 von 6000 Bytes).") +
                              msg("Das unvollständige File slow.bin wurde gelöscht.")),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(msg("Beobachtung beendet: 0 Sets decodiert.") +
                              findings("Es warten noch:", {"SLOW.BIN: 2 von 2 Teilen"})),
              std::string::npos)
        << result.out;
}

// The break key that ends a decode (it reaches the whole process group) ends the watch without
// the abort question: the stop is what it asks for.
TEST(Watch, BreakKeyDuringADecodeEndsTheWatchWithoutAQuestion) {
    Sandbox box;
    box.put(text("qsl.7pl", partText("QSL.BIN", 1, 1, 500)));
    RunSetup run = watchRun({"/w"});
    run.script = "qsl.7pl break\n";
    Background zwirb(box, run);
    const Result result = zwirb.finish();
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out.find("abbrechen"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(msg("Beobachtung beendet: 0 Sets decodiert.")), std::string::npos)
        << result.out;
}

// Esc at the terminal ends the watch, and the terminal is as it was found; /s and /m are taken
// there.
TEST(Watch, EscAtTheTerminalEndsTheWatch) {
    Sandbox box;
    const ShellResult shell =
        runInShell(box, watchRun({"/w", "/s", "/m"}), {}, {{kWatching, ""}, {"", "\x1b"}});
    ASSERT_FALSE(shell.result.timedOut) << shell.raw;
    EXPECT_EQ(shell.result.stepsLeft, "");
    EXPECT_EQ(shell.result.status, 0) << shell.result.out;
    EXPECT_NE(shell.result.out.find("Beobachtung beendet: 0 Sets decodiert."), std::string::npos)
        << shell.result.out;
    EXPECT_TRUE((shell.endMode.c_lflag & ICANON) != 0 && (shell.endMode.c_lflag & ECHO) != 0);
}

// ---- Refusals ----

struct RefusedRun {
    const char* name;
    std::vector<std::string> args;
    std::string settle;
    std::string message;
};
void PrintTo(const RefusedRun& c, std::ostream* os) { *os << c.name; }

const std::string kNoQuestions =
    "Ohne Terminal fragt Zwirbelhut nichts: /s und /m gehen mit /w nur am Terminal !\a";

const RefusedRun kRefusedRuns[] = {
    {"scan_with_questions", {"/w", "/s"}, "", kNoQuestions},
    {"confirm_each", {"/wm"}, "", kNoQuestions},
    {"scan_even_with_g", {"/g", "/s", "/w"}, "", kNoQuestions},
    {"settle_no_number",
     {"/w"},
     "two",
     "ZWIRB_SETTLE=two ist keine Ruhezeit: erlaubt sind 0,1 bis 3600 Sekunden !\a"},
    {"settle_too_short",
     {"/w"},
     "0.01",
     "ZWIRB_SETTLE=0.01 ist keine Ruhezeit: erlaubt sind 0,1 bis 3600 Sekunden !\a"},
};

class RefusedTest : public ::testing::TestWithParam<RefusedRun> {};

TEST_P(RefusedTest, RefusedWithStatus6BeforeAnything) {
    const RefusedRun& c = GetParam();
    Sandbox box;
    for (const FileSpec& part : partSet("qsl", "QSL.BIN", 1)) box.put(part);
    RunSetup run = watchRun(c.args);
    if (!c.settle.empty()) run.extraEnv = {"ZWIRB_SETTLE=" + c.settle};
    const Result result = runPiped(box, run);
    ASSERT_FALSE(result.timedOut);
    std::string rest;
    ASSERT_TRUE(splitBanner(result.out, &rest)) << result.out;
    EXPECT_EQ(rest, msg(c.message));
    EXPECT_EQ(result.status, 6);
    EXPECT_TRUE(box.decoderCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Watch, RefusedTest, ::testing::ValuesIn(kRefusedRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The mailbox over time ----

// A set waits without a coder run and without a word until its last part comes; a failed set
// is not tried again until one of its files changes; another run meanwhile finds the directory
// locked (status 200); the summary names what still waits.
TEST(Watch, IncompleteSetWaitsFailedSetWaitsForAChange) {
    Sandbox box;
    RunSetup run = watchRun({"/w"});
    run.script = "bad.7pl exit 11\n";
    Background zwirb(box, run);
    ASSERT_TRUE(zwirb.waitFor(kWatching)) << zwirb.output();
    const std::vector<FileSpec> set = partSet("logbook", "LOGBOOK.DAT", 3, 6000, 0);
    box.put(set[0]);
    box.put(set[2]);
    ASSERT_TRUE(zwirb.waitQuiet(800));
    const std::string idle = zwirb.output();
    EXPECT_EQ(idle.substr(idle.find(kWatching) + kWatching.size()), "\n") << "an incomplete set was told of";
    EXPECT_TRUE(box.decoderCalls().empty());

    const Result second = runPiped(box, watchRun({}));
    EXPECT_EQ(second.status, 200);

    box.put(set[1]);
    ASSERT_TRUE(zwirb.waitFor(decoding("LOGBOOK"))) << zwirb.output();
    box.put(text("bad.7pl", partText("BAD.BIN", 1, 1, 500), 0));
    ASSERT_TRUE(zwirb.waitFor("Decodierung von BAD.Pxx nicht erfolgreich.")) << zwirb.output();
    ASSERT_TRUE(zwirb.waitQuiet(800));
    box.put(text("unrelated.txt", "hello\n", 0));
    ASSERT_TRUE(zwirb.waitQuiet(800));
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{"logbook.p01", "bad.7pl"}));
    // The same part sent again: tried again.
    box.put(text("bad.7pl", partText("BAD.BIN", 1, 1, 500), 0));
    ASSERT_TRUE(zwirb.waitFor("Decodierung von BAD.Pxx nicht erfolgreich.")) << zwirb.output();
    zwirb.signal(SIGTERM);
    const Result result = zwirb.finish();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{"logbook.p01", "bad.7pl", "bad.7pl"}));
    // A working batch begins with the local time.
    EXPECT_TRUE(std::regex_search(result.out, std::regex("\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n" +
                                                         msg("Decodieren von LOGBOOK.Pxx"))))
        << result.out;
    EXPECT_NE(result.out.find(msg("Beobachtung beendet: 1 Set decodiert.") +
                              findings("Es warten noch:", {"BAD.BIN: 1 von 1 Teilen"})),
              std::string::npos)
        << result.out;
    EXPECT_EQ(fileContent(box.work + "/logbook.dat"), wholeOriginal("decoded by the stand-in\n", 6000));
}

// The log a watch writes into its own folder is never taken for a mail, though it changes with
// every batch that works.
TEST(Watch, ItsOwnLogIsNoMail) {
    Sandbox box;
    box.put(text("qsl-mail.txt", "From: DL1ABC\n" + partText("QSL.BIN", 1, 1, 500)));
    RunSetup run = watchRun({"/w", "/g"});
    run.script = standinWrites("qsl-mail.txt", "qsl.7pl", partText("QSL.BIN", 1, 1, 500));
    run.outputFile = box.work + "/zwirb.log";
    Background zwirb(box, run);
    ASSERT_TRUE(zwirb.waitFor(decoding("QSL"))) << zwirb.output();
    ASSERT_TRUE(zwirb.waitQuiet(1000));
    zwirb.signal(SIGTERM);
    const Result result = zwirb.finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find("ZWIRB.LOG"), std::string::npos) << result.out;
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{"qsl-mail.txt|-x", "qsl.7pl"}));
}

// On a file system whose changes may bypass this kernel (an overlay here), the watch says once
// that it lists the directory every 10 s, and finds a set that came by the next listing.
TEST(Watch, OverlayIsListedEveryTenSeconds) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting an overlay needs root";
    Sandbox box;
    for (const char* dir : {"/lower", "/upper", "/ovl"}) fs::create_directory(box.aux + dir);
    const std::string options =
        "lowerdir=" + box.aux + "/lower,upperdir=" + box.aux + "/upper,workdir=" + box.aux + "/ovl";
    if (mount("overlay", box.work.c_str(), "overlay", 0, options.c_str()) != 0)
        GTEST_SKIP() << "no overlay could be mounted: " << std::strerror(errno);
    {
        Background zwirb(box, watchRun({"/w"}));
        const std::string blind =
            msg("Dieses Verzeichnis meldet keine Änderungen: Zwirbelhut sieht alle 10 Sekunden nach.");
        EXPECT_TRUE(zwirb.waitFor(kWatching + "\n" + blind)) << zwirb.output();
        for (const FileSpec& part : partSet("qsl", "QSL.BIN", 2, 6000, 0)) box.put(part);
        EXPECT_TRUE(zwirb.waitFor(decoding("QSL"), 15000)) << zwirb.output();
        zwirb.signal(SIGTERM);
        const Result result = zwirb.finish();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.find(blind), result.out.rfind(blind)) << "said more than once:\n" << result.out;
    }
    umount2(box.work.c_str(), MNT_DETACH);
}

// A file that arrives whole, written beside and renamed into the directory: its stamp is set before
// it is there, so nothing of it changes after a batch has read it.
void arriveWhole(const Sandbox& box, const FileSpec& file) {
    writeFile(box.aux + "/" + file.name, file.text, file.age);
    fs::rename(box.aux + "/" + file.name, box.work + "/" + file.name);
}

// A set whose decode failed waits for its correction; when it arrives, the correction is applied
// and decodes the set, and the set is not tried again by itself.
TEST(Watch, CorrectionThatArrivesIsApplied) {
    Sandbox box;
    RunSetup run = watchRun({"/w"});
    run.script = "fix.7pl exit 11\n" + standinWrites("fix.cor", "fix.bin", wholeOriginal("corrected\n", 600));
    Background zwirb(box, run);
    ASSERT_TRUE(zwirb.waitFor(kWatching)) << zwirb.output();
    arriveWhole(box, text("fix.7pl", partText("FIX.BIN", 1, 1, 600), 0));
    ASSERT_TRUE(zwirb.waitFor("Decodierung von FIX.Pxx nicht erfolgreich.")) << zwirb.output();
    ASSERT_TRUE(zwirb.waitQuiet(800));
    arriveWhole(box, text("fix.cor", correctionText("FIX.BIN", 600, 1), 0));
    ASSERT_TRUE(zwirb.waitFor(msg("Korrektur von FIX.Pxx mit FIX.COR"))) << zwirb.output();
    ASSERT_TRUE(zwirb.waitQuiet(800));
    zwirb.signal(SIGTERM);
    const Result result = zwirb.finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(box.decoderCalls(), (std::vector<std::string>{"fix.7pl", "fix.cor"})) << result.out;
    EXPECT_EQ(fileContent(box.work + "/fix.bin"), wholeOriginal("corrected\n", 600));
    EXPECT_NE(result.out.find(msg("Beobachtung beendet: 1 Set decodiert.")), std::string::npos) << result.out;
}

// A second watch over the same mailbox redoes nothing: the memory holds what the first decoded.
TEST(Watch, SecondWatchRedoesNothing) {
    Sandbox box;
    for (const FileSpec& part : partSet("qsl", "QSL.BIN", 2)) box.put(part);
    for (int round = 0; round < 2; ++round) {
        Background zwirb(box, watchRun({"/w"}));
        ASSERT_TRUE(zwirb.waitFor(kWatching)) << zwirb.output();
        ASSERT_TRUE(zwirb.waitQuiet(800));
        zwirb.signal(SIGTERM);
        const Result result = zwirb.finish();
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find(round == 0 ? "1 Set decodiert." : "0 Sets decodiert."), std::string::npos)
            << result.out;
    }
    EXPECT_EQ(box.decoderCalls(), std::vector<std::string>{"qsl.p01"});
}

}  // namespace
}  // namespace e2e
