// The DOS name rules every backend shares: which names are valid 8.3 names, how DOS wildcards
// match, and the pieces an alias is made of.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"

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
    {"foo.p01", 13, "FOO.P01"},     {"MiXeD{}~.t_t", 13, "MIXED{}~.T_T"},
    {"\xc3\xa4x", 13, "\xc3\xa4X"},  // only ASCII letters change
    {"abcdef", 4, "ABC"},           {"abc", 1, ""},
};

TEST(DosName, UpperCase) {
    for (const auto& c : upperCases) {
        char out[32];
        std::memset(out, '#', sizeof out);
        platform::upperName(c.name, out, c.capacity);
        EXPECT_EQ(std::string(out), c.upper) << c.name;
    }
}

// The pieces of an alias: a prefix of the real base, the extension as listed, and the two joined
// with the number.
struct AliasCase {
    const char* name;
    const char* prefix;
    const char* extension;
};

const AliasCase aliasCases[] = {
    {"LogBook_2024.p01", "LOGBOO", "P01"},
    {"mail.text", "MAIL", "TE~"},
    {"foo.7plx", "FOO", "7P~"},
    {"x.corrupt", "X", "CO~"},
    {"DL1ABC-Nachricht-0001.txt", "DL1ABC", "TXT"},
    {"A.B.C", "AB", "C"},                  // the last extension; dots of the base left out
    {"SP ACE.COR", "SPACE", "COR"},        // a blank left out
    {"a+b=c.t;t", "A_B_C", "T_~"},         // a sign DOS has no place for: "_", and the extension
                                           // is shortened, so it never stands as it is
    {"\xc3\xa4rger.txt", "_RGER", "TXT"},  // a UTF-8 character is one "_"
    {"x.p 01", "X", "P0~"},                // a blank in the extension: never ".P01"
    {"x.7p l", "X", "7P~"},
    {"x.\xc3\xa4", "X", "_~"},
    {"FOO.", "FOO", ""},  // nothing after the last dot: no extension
    {"NOEXT", "NOEXT", ""},
    {"   .txt", "_", "TXT"},  // nothing usable left of the base
};

TEST(DosName, AliasPieces) {
    for (const auto& c : aliasCases) {
        char prefix[platform::aliasPrefixCapacity];
        char extension[platform::dosExtensionCapacity];
        platform::aliasPrefix(c.name, prefix);
        platform::aliasExtension(c.name, extension);
        EXPECT_STREQ(prefix, c.prefix) << c.name;
        EXPECT_STREQ(extension, c.extension) << c.name;
    }
}

struct BaseCase {
    const char* prefix;
    std::uint32_t number;
    bool fits;
    const char* base;
};

const BaseCase baseCases[] = {
    {"LOGBOO", 1, true, "LOGBOO~1"},     {"LOGBOO", 9, true, "LOGBOO~9"}, {"LOGBOO", 10, true, "LOGBO~10"},
    {"LOGBOO", 65536, true, "LO~65536"}, {"X", 12, true, "X~12"},         {"X", 1234567, true, "~1234567"},
    {"X", 12345678, false, ""},
};

TEST(DosName, AliasBase) {
    for (const auto& c : baseCases) {
        char base[platform::dosBaseCapacity] = "";
        EXPECT_EQ(platform::aliasBase(c.prefix, c.number, base), c.fits) << c.prefix << " " << c.number;
        if (c.fits) EXPECT_STREQ(base, c.base) << c.prefix << " " << c.number;
    }
}

// Of two spellings of one name, the first in byte order keeps the 8.3 name.
TEST(DosName, FirstSpellingInByteOrderKeepsTheName) {
    const char* const spellings[] = {"LOG.P01", "LOG.p01", "LOg.P01", "Log.P01", "lOG.P01", "log.p01"};
    for (const char* a : spellings) {
        for (const char* b : spellings) {
            if (std::strcmp(a, b) == 0) continue;
            platform::namesReset();
            platform::namesNote(a);
            platform::namesNote(b);
            platform::namesSettle();
            EXPECT_EQ(platform::holdsName(a, "LOG.P01"), std::strcmp(a, b) < 0) << a << " " << b;
        }
    }
}

}  // namespace
