// Whole runs of a watch ("/w") of zwirb.exe under Wine, with the Windows stand-in 7PLUS.EXE alone
// on PATH: a set decoded once its last part comes, the break key that ends the watch, a decode
// under way ended by it, and the options refused off a console.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using win_test::partText;
using win_test::TempDir;

const std::string zwirb = win_test::besideTest(ZWIRB_EXE_RELATIVE);
const std::string standinDir = win_test::besideTest("standin-bin");

std::string withoutCr(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

struct Watched {
    TempDir root;
    std::string work = root.at("work");
    win_test::EnvChanges env;
    explicit Watched(const std::string& script = "") {
        CreateDirectoryW(win_test::wide(work).c_str(), nullptr);
        win_test::writeFile(root.at("script.txt"), script);
        env = {{"PATH", standinDir},
               {"ZWIRB_STANDIN_LOG", root.at("calls.log")},
               {"ZWIRB_STANDIN_SCRIPT", root.at("script.txt")},
               {"ZWIRB_SETTLE", std::string("0.3")},
               {"LC_ALL", std::nullopt},
               {"LC_MESSAGES", std::nullopt},
               {"LANG", std::string("de_DE.UTF-8")}};
    }
    void put(const std::string& name, const std::string& content) const {
        win_test::writeFile(work + "\\" + name, content);
    }
};

// The break key reaches every program of the console; the tests pass over it.
void pressBreakKey() {
    win_test::ignoreBreakKeyHere();
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

TEST(WatchRun, SetDecodedWhenItsLastPartComesBreakKeyEndsTheWatch) {
    Watched w;
    win_test::Started run(zwirb, "zwirb /w", w.env, "", w.work);
    ASSERT_TRUE(run.waitForOutput("Ruhezeit 300 ms.")) << run.finish(0).out;
    w.put("log.p01", partText("LOG.BIN", 1, 2));
    Sleep(1500);
    EXPECT_EQ(win_test::readFile(w.root.at("calls.log")), "") << "an incomplete set was handed over";
    w.put("log.p02", partText("LOG.BIN", 2, 2));
    ASSERT_TRUE(run.waitForOutput("Decodieren von LOG.Pxx")) << run.finish(0).out;
    ASSERT_TRUE(run.waitForOutput("Geschriebene Files:"));
    pressBreakKey();
    const win_test::Captured result = run.finish();
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.code, 0u);
    const std::string out = withoutCr(result.out);
    EXPECT_NE(out.find("\nBeobachtung beendet: 1 Set decodiert.\n"), std::string::npos) << out;
    EXPECT_EQ(win_test::namesIn(w.work), (std::vector<std::string>{"LOG.BIN", "log.p01", "log.p02"}));
}

// A decode under way is given its moment, then ended; the metafile it made is removed.
TEST(WatchRun, BreakKeyEndsAHangingDecode) {
    Watched w("slow.p01 write slow.7mf meta\nslow.p01 hang\n");
    w.put("slow.p01", partText("SLOW.BIN", 1, 1));
    win_test::Started run(zwirb, "zwirb /w", w.env, "", w.work);
    ASSERT_TRUE(run.waitForOutput("  hangs")) << run.finish(0).out;
    pressBreakKey();
    const win_test::Captured result = run.finish();
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.code, 0u) << result.out;
    EXPECT_NE(withoutCr(result.out).find("\nBeobachtung beendet: 0 Sets decodiert.\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(win_test::namesIn(w.work), std::vector<std::string>{"slow.p01"});
}

TEST(WatchRun, QuestionsRefusedOffAConsole) {
    for (const char* args : {"zwirb /w /s", "zwirb /wm"}) {
        Watched w;
        const win_test::Captured result = win_test::runCaptured(zwirb, args, "", w.env, w.work);
        EXPECT_EQ(result.code, 6u) << args;
        EXPECT_NE(
            withoutCr(result.out)
                .find(
                    "\nOhne Terminal fragt Zwirbelhut nichts: /s und /m gehen mit /w nur am Terminal !\a\n"),
            std::string::npos)
            << result.out;
    }
}

}  // namespace
