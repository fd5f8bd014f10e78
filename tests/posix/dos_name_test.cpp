// The 8.3 name rules the walk filters by: which names are valid, and how DOS wildcards match.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/common/dos_name.h"

namespace {

struct NameCase {
    const char* name;
    bool valid;
};

const NameCase nameCases[] = {
    {"A", true},
    {"FOO.TXT", true},
    {"foo.p01", true},
    {"ABCDEFGH.IJK", true},
    {"ABCDEFGH", true},
    {"A.B", true},
    {"!#$%&'()-.@^_", false},  // 9-character base made of the allowed signs
    {"!#$%&'().-@^", true},
    {"`{}~.{}~", true},
    {"ABCDEFGHI.TXT", false},
    {"ABCDEFGHI", false},
    {"FOO.ABCD", false},
    {"A.B.C", false},
    {"FOO.", false},
    {".FOO", false},
    {".", false},
    {"..", false},
    {"", false},
    {"SP ACE.TXT", false},
    {"PLUS+.TXT", false},
    {"STAR*.TXT", false},
    {"Q?.TXT", false},
    {"\xc3\xa4.TXT", false},
    {"TAB\t.TXT", false},
};

TEST(DosName, ValidNames) {
    for (const auto& c : nameCases) {
        EXPECT_EQ(platform::isDosName(c.name), c.valid) << "name '" << c.name << "'";
    }
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

const MatchCase matchCases[] = {
    {"*.*", "FOO.TXT", true},
    {"*.*", "NOEXT", true},
    {"*.COR", "FOO.COR", true},
    {"*.cor", "FOO.COR", true},
    {"*.COR", "foo.cor", true},
    {"*.COR", "FOO.CO", false},
    {"*.COR", "FOO.CORX", false},
    {"*.COR", "FOO", false},
    {"*", "NOEXT", true},
    {"*", "FOO.TXT", false},
    {"*.", "NOEXT", true},
    {"*.", "FOO.TXT", false},
    {"FOO.P0?", "FOO.P01", true},
    {"FOO.P0?", "FOO.P0", true},  // "?" at the end also takes no character
    {"FOO.P0?", "FOO.P012", false},
    {"F?O.*", "FOO.TXT", true},
    {"F?O.*", "FO.TXT", false},
    {"FOO?.*", "FOO.TXT", true},
    {"FOO*.*", "FOOBAR.TXT", true},
    {"F*X.*", "FOOBAR.TXT", true},  // the rest of a field after "*" is not looked at
    {"BAR.*", "FOO.TXT", false},
    {"????????.???", "ABCDEFGH.IJK", true},
    {"???.*", "ABCD.TXT", false},
};

TEST(DosName, Wildcards) {
    for (const auto& c : matchCases) {
        EXPECT_EQ(platform::matchDosPattern(c.pattern, c.name), c.matches)
            << c.pattern << " against " << c.name;
    }
}

struct UpperCase {
    const char* name;
    std::size_t capacity;
    const char* upper;
};

const UpperCase upperCases[] = {
    {"foo.p01", 13, "FOO.P01"},
    {"MiXeD{}~.t_t", 13, "MIXED{}~.T_T"},
    {"\xc3\xa4x", 13, "\xc3\xa4X"},  // only ASCII letters change
    {"abcdef", 4, "ABC"},
    {"abc", 1, ""},
};

TEST(DosName, UpperCase) {
    for (const auto& c : upperCases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        platform::upperName(c.name, out, c.capacity);
        EXPECT_EQ(std::string(out), c.upper) << c.name;
    }
}

}  // namespace
