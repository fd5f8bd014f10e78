// Keys on a real console and redirected: key events put into the console's input as a keyboard
// would (virtual key, scan code, character), read by the probe through readKey; bytes of a
// redirected input; and the break key, which ends a key wait and is noted while the program
// runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace {

const std::string probe = win_test::besideTest("zwirb_win32_probe.exe");

struct Key {
    WORD virtualKey;
    WORD scanCode;
    wchar_t character;
    bool down = true;
};

INPUT_RECORD keyRecord(const Key& k) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = k.down ? TRUE : FALSE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = k.virtualKey;
    r.Event.KeyEvent.wVirtualScanCode = k.scanCode;
    r.Event.KeyEvent.uChar.UnicodeChar = k.character;
    return r;
}

INPUT_RECORD focusRecord() {
    INPUT_RECORD r{};
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = TRUE;
    return r;
}

// What the probe reads from the console after the events, one reading a line ("0 CODE").
std::vector<std::string> readings(const std::vector<INPUT_RECORD>& events, int count) {
    HANDLE input = win_test::consoleInput();
    FlushConsoleInputBuffer(input);
    DWORD written = 0;
    WriteConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &written);
    win_test::Captured c =
        win_test::runCaptured(probe, "probe keys " + std::to_string(count) + " console", "");
    std::vector<std::string> lines = win_test::splitLines(c.out);
    if (!lines.empty() && lines[0] == "ready") lines.erase(lines.begin());
    return lines;
}

struct KeyCase {
    const char* what;
    std::vector<INPUT_RECORD> events;
    std::vector<std::string> readings;
};

const KeyCase keyCases[] = {
    {"a letter", {keyRecord({'J', 0x24, L'j'})}, {"0 106"}},
    {"key-up events give nothing",
     {keyRecord({'A', 0x1E, L'a', false}), keyRecord({'B', 0x30, L'b'})},
     {"0 98"}},
    {"other events give nothing", {focusRecord(), keyRecord({'X', 0x2D, L'x'})}, {"0 120"}},
    {"Esc without a character", {keyRecord({VK_ESCAPE, 1, 0})}, {"0 27"}},
    {"Esc with its character", {keyRecord({VK_ESCAPE, 1, 27})}, {"0 27"}},
    {"Enter", {keyRecord({VK_RETURN, 0x1C, L'\r'})}, {"0 13"}},
    {"F1", {keyRecord({VK_F1, 59, 0})}, {"0 0", "0 59"}},
    {"F10", {keyRecord({VK_F10, 68, 0})}, {"0 0", "0 68"}},
    {"F11 as the BIOS gives it", {keyRecord({VK_F11, 87, 0})}, {"0 0", "0 133"}},
    {"F12", {keyRecord({VK_F12, 88, 0})}, {"0 0", "0 134"}},
    {"cursor keys",
     {keyRecord({VK_UP, 72, 0}), keyRecord({VK_END, 79, 0}), keyRecord({VK_DELETE, 83, 0})},
     {"0 0", "0 72", "0 0", "0 79", "0 0", "0 83"}},
    {"Shift alone gives nothing", {keyRecord({VK_SHIFT, 0x2A, 0}), keyRecord({'A', 0x1E, L'A'})}, {"0 65"}},
    {"another key: its scan code", {keyRecord({VK_APPS, 93, 0})}, {"0 0", "0 93"}},
    {"a letter beyond ASCII as its UTF-8 bytes", {keyRecord({0xDE, 0x28, L'ä'})}, {"0 195", "0 164"}},
    {"a character in two UTF-16 halves",
     {keyRecord({0, 0, 0xD83D}), keyRecord({0, 0, 0xDE00})},
     {"0 240", "0 159", "0 152", "0 128"}},
};

TEST(Keyboard, ConsoleKeysAsThePcKeyboardGivesThem) {
    ASSERT_NE(win_test::consoleInput(), INVALID_HANDLE_VALUE) << "no console";
    for (const auto& c : keyCases) {
        EXPECT_EQ(readings(c.events, static_cast<int>(c.readings.size())), c.readings) << c.what;
    }
}

// Off a console every byte is a key, CR and LF read as Enter, and the end of the input is
// reported (status 2).
TEST(Keyboard, RedirectedInputAsBytes) {
    win_test::Captured c = win_test::runCaptured(probe, "probe keys 6", "j\r\nä");
    EXPECT_EQ(c.out, "ready\n0 106\n0 13\n0 13\n0 195\n0 164\n2 -1\n");
}

TEST(Keyboard, BreakKeyEndsTheKeyWait) {
    ASSERT_NE(win_test::consoleInput(), INVALID_HANDLE_VALUE) << "no console";
    FlushConsoleInputBuffer(win_test::consoleInput());
    win_test::Started wait(probe, "probe keys 2 console");
    ASSERT_TRUE(wait.waitForOutput("ready"));
    Sleep(300);
    win_test::ignoreBreakKeyHere();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    win_test::Captured c = wait.finish();
    EXPECT_FALSE(c.timedOut);
    // The break stays noted: the next read reports it at once.
    EXPECT_EQ(c.out, "ready\n1 -1\n1 -1\n");
}

TEST(Keyboard, BreakKeyNotedWhileTheProgramRuns) {
    win_test::Started wait(probe, "probe wait");
    ASSERT_TRUE(wait.waitForOutput("ready"));
    win_test::ignoreBreakKeyHere();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    win_test::Captured c = wait.finish();
    EXPECT_EQ(c.out, "ready\nbreak\n");
    EXPECT_EQ(c.code, 0u);
}

}  // namespace
