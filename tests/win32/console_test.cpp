// The console layer on a real console and redirected: UTF-8 bytes with CR LF into a file,
// UTF-16 onto the console's screen, and the intensity bit over the attribute found at start,
// which the end of the program gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string probe = win_test::besideTest("zwirb_win32_probe.exe");

TEST(Console, RedirectedOutputIsUtf8WithCrLf) {
    win_test::Captured c = win_test::runCaptured(probe, "probe write", "");
    EXPECT_EQ(c.out, "Grüße ═\r\n0\n");
    EXPECT_EQ(c.code, 0u);
}

// The whole screen buffer as text.
std::wstring screenText() {
    HANDLE screen = win_test::consoleOutput();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &got);
    text.resize(got);
    return text;
}

TEST(Console, OnTheConsoleAsUtf16) {
    ASSERT_NE(win_test::consoleOutput(), INVALID_HANDLE_VALUE) << "no console";
    win_test::Captured c = win_test::runCaptured(probe, "probe write console", "");
    EXPECT_EQ(c.out, "0\n");
    EXPECT_NE(screenText().find(L"Grüße ═"), std::wstring::npos);
}

struct IntensityCase {
    const char* what;
    WORD start;  // the attribute the program finds
    const char* mode;
    WORD during;  // the attribute it has set
};

const IntensityCase intensityCases[] = {
    {"high over a normal start", 0x17, "high", 0x1F},
    {"low over a bright start", 0x1F, "low", 0x17},
    {"high over a bright start", 0x1E, "high", 0x1E},
    {"restore", 0x1F, "restore", 0x1F},
};

// Every end gives the start attribute back, here platformExit.
TEST(Console, IntensityOverTheStartAttributeGivenBackAtTheEnd) {
    HANDLE screen = win_test::consoleOutput();
    ASSERT_NE(screen, INVALID_HANDLE_VALUE) << "no console";
    for (const auto& c : intensityCases) {
        SetConsoleTextAttribute(screen, c.start);
        win_test::Captured got = win_test::runCaptured(probe, std::string("probe intensity ") + c.mode, "");
        EXPECT_EQ(got.out, "0 " + std::to_string(c.during) + "\n") << c.what;
        EXPECT_EQ(got.code, 3u) << c.what;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen, &info);
        EXPECT_EQ(info.wAttributes, c.start) << c.what;
    }
    SetConsoleTextAttribute(screen, 0x07);
}

}  // namespace
