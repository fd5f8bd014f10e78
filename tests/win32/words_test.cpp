// Command-line words by the C runtime's rules: the split of GetCommandLineW's text, and the
// quoting of a program's words so that its split gives every word back unchanged.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/command_words.h"

namespace {

// Runs the splitter on one line and copies the words into strings before `out` goes away, since
// the returned pointers would not outlive it.
std::vector<std::string> split(const std::string& line) {
    // One byte more than the text is enough: each word's terminator takes the place of a
    // separator, and the last word's needs the extra byte. "zwirb /g -y" has 11 characters and
    // fills 6 + 3 + 3 = 12 bytes.
    std::vector<char> out(line.size() + 1);
    const char* words[64];
    std::size_t n = platform::win32::splitCommandLine(line.c_str(), out.data(), out.size(), words, 64);
    // The count is capped so that the range never runs past the 64 pointers.
    return std::vector<std::string>(words, words + (n < 64 ? n : 64));
}

struct SplitCase {
    const char* line;
    std::vector<std::string> words;  // the program's name first
};

// After the program's name, backslashes matter only before a quote. Three and a quote give one
// backslash and a literal quote; four and a quote give two backslashes, and the quote opens or
// closes a quoted part. Three before a letter stay three. A doubled quote inside a quoted part
// gives one quote and leaves the part open, so a"b"" c d is a single word.
const SplitCase splitCases[] = {
    {"zwirb", {"zwirb"}},
    {"zwirb /g -y", {"zwirb", "/g", "-y"}},
    {"zwirb \t /g\t\t-y  ", {"zwirb", "/g", "-y"}},
    {"\"C:\\Program Files\\zwirb.exe\" a", {"C:\\Program Files\\zwirb.exe", "a"}},
    {"\"C:\\dir\\\"x y", {"C:\\dir\\x", "y"}},  // no backslash rules in the program's name
    {"C:\\ham\\zwirb.exe \"my mail.txt\"", {"C:\\ham\\zwirb.exe", "my mail.txt"}},
    {"z \"a b\"c d", {"z", "a bc", "d"}},
    {"z \"a\\\"b\" c", {"z", "a\"b", "c"}},
    {"z a\\\\\\b d\"e f\"g h", {"z", "a\\\\\\b", "de fg", "h"}},
    {"z a\\\\\\\"b c d", {"z", "a\\\"b", "c", "d"}},
    {"z a\\\\\\\\\"b c\" d e", {"z", "a\\\\b c", "d", "e"}},
    {"z a\"b\"\" c d", {"z", "ab\" c d"}},
    {"z \"\" x", {"z", "", "x"}},
    {"z \"unended quote", {"z", "unended quote"}},
    {"z C:\\dir\\ x", {"z", "C:\\dir\\", "x"}},
    {"z Grüße.txt \"Ω mail.txt\"", {"z", "Grüße.txt", "Ω mail.txt"}},
};

TEST(CommandWords, SplitByTheRuntimeRules) {
    for (const auto& c : splitCases) EXPECT_EQ(split(c.line), c.words) << c.line;
}

// Every word the program hands a decoder comes back whole, whatever it holds.
TEST(CommandWords, QuotedWordsSplitBackUnchanged) {
    const std::vector<std::vector<std::string>> lines = {
        {"C:\\DOS\\7PLUS.EXE", "FOO.P01"},
        {"C:\\Program Files\\7plus\\7PLUS.EXE", "my mail.txt", "-x", "-y"},
        {"7PLUS.EXE", ""},
        {"7PLUS.EXE", "a\"b", "\"", "\\\"", "x\\\\\"y"},
        {"7PLUS.EXE", "C:\\dir with blank\\", "C:\\dir\\\\", "trailing\\"},
        {"7PLUS.EXE", "tab\there", "line\nend", "\\\\server\\share\\x y"},
        {"7PLUS.EXE", "Grüße.txt", "Ω"},
    };
    for (const auto& words : lines) {
        char line[512];
        // Carried from call to call, so each word is added after the ones before it.
        std::size_t length = 0;
        line[0] = '\0';
        for (std::size_t i = 0; i < words.size(); i++) {
            // Only the first word is quoted as a program's name, matching the separate rule the
            // splitter applies to it.
            ASSERT_TRUE(platform::win32::appendWord(words[i].c_str(), i == 0, line, sizeof line, &length));
        }
        EXPECT_EQ(std::strlen(line), length);
        EXPECT_EQ(split(line), words) << line;
    }
}

TEST(CommandWords, QuotingOnlyWhereNeeded) {
    struct QuoteCase {
        const char* word;
        bool programName;
        const char* quoted;
    };
    const QuoteCase cases[] = {
        {"FOO.P01", false, "FOO.P01"},
        {"a\\b\\", false, "a\\b\\"},
        {"my mail.txt", false, "\"my mail.txt\""},
        {"dir x\\", false, "\"dir x\\\\\""},
        {"say \"hi\"", false, "\"say \\\"hi\\\"\""},
        {"", false, "\"\""},
        {"C:\\DOS\\7PLUS.EXE", true, "\"C:\\DOS\\7PLUS.EXE\""},
    };
    for (const auto& c : cases) {
        char line[128];
        std::size_t length = 0;
        line[0] = '\0';
        ASSERT_TRUE(platform::win32::appendWord(c.word, c.programName, line, sizeof line, &length));
        EXPECT_STREQ(line, c.quoted) << c.word;
    }
}

// A word that does not fit leaves the line as it was; a program's name cannot hold a quote.
TEST(CommandWords, RefusedWordLeavesTheLine) {
    char line[16] = "\"7PLUS.EXE\"";
    std::size_t length = std::strlen(line);
    // The line holds 11 characters; a blank, these 16 and the terminator would make 29 bytes, over
    // the 16 there are. The "x" below needs only 14.
    EXPECT_FALSE(platform::win32::appendWord("long-enough-name", false, line, sizeof line, &length));
    EXPECT_STREQ(line, "\"7PLUS.EXE\"");
    EXPECT_EQ(length, std::strlen(line));
    EXPECT_TRUE(platform::win32::appendWord("x", false, line, sizeof line, &length));
    EXPECT_STREQ(line, "\"7PLUS.EXE\" x");
    char name[16] = "";
    std::size_t none = 0;
    // Room is not the reason here: even quoted, this name would fit in 16 bytes.
    EXPECT_FALSE(platform::win32::appendWord("a\"b", true, name, sizeof name, &none));
    EXPECT_STREQ(name, "");
}

}  // namespace
