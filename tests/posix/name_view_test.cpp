// The DOS names a run gives the files of a directory (platform/common/name_view.h), fed with real
// names directly: which files keep their 8.3 form, how aliases are numbered, that the answer
// does not hang on the directory's order, that files met later never take a name already given,
// and the bound of the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"

namespace {

// Reads a directory into the table as a backend does: in the order given.
void readDirectory(const std::vector<std::string>& names) {
    platform::namesReset();
    for (const auto& n : names) platform::namesNote(n.c_str());
    platform::namesSettle();
}

// The name a file is listed under, "" when it is not listed. known: it was in the reading.
std::string listed(const std::string& real, bool known = false) {
    char dos[platform::dosNameCapacity];
    return platform::dosNameOf(real.c_str(), known, dos) ? std::string(dos) : std::string();
}

// The room goes back to the full room when a test leaves.
struct Room {
    explicit Room(std::size_t files) { platform::namesSetRoom(files); }
    ~Room() { platform::namesSetRoom(0); }
};

struct Directory {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // real name, DOS name ("": none)
};

const Directory directories[] = {
    {"a set with a long name, and another base beside it",
     {{"LogBook_2024.p01", "LOGBOO~1.P01"},
      {"LogBook_2024.p02", "LOGBOO~1.P02"},
      {"LogBook_2025.p01", "LOGBOO~2.P01"}}},
    {"the first spelling in byte order keeps the name", {{"Foo.p01", "FOO.P01"}, {"fOO.p01", "FOO~1.P01"}}},
    {"two sets whose bases differ only in case stay two sets",
     {{"LOG.P01", "LOG.P01"},
      {"LOG.p02", "LOG.P02"},
      {"LOG.p03", "LOG.P03"},
      {"log.p01", "LOG~1.P01"},
      {"log.p02", "LOG~1.P02"}}},
    {"bases that differ only in case, no name in common", {{"foo.p02", "FOO~1.P02"}, {"Foo.p01", "FOO.P01"}}},
    {"an upper-case base comes first wherever its files are", {{"Foo.p01", "FOO~1.P01"}, {"FOO.x", "FOO.X"}}},
    {"two spellings of one extension", {{"x.p01", "X~1.P01"}, {"x.P01", "X.P01"}}},
    {"long extensions are shortened, never to a part's",
     {{"mail.text", "MAIL~1.TE~"},
      {"mail.txt", "MAIL.TXT"},
      {"foo.7plx", "FOO~1.7P~"},
      {"x.corrupt", "X~1.CO~"},
      {"x.p 01", "X~1.P0~"}}},
    {"extensions that shorten alike: the later file gets a base of its own",
     {{"mail.textile", "MAIL~3.TE~"},
      {"mail.text", "MAIL~1.TE~"},
      {"mail.tex", "MAIL.TEX"},
      {"mail.textbook", "MAIL~2.TE~"}}},
    {"no alias takes a real 8.3 name's base",
     {{"LogBook_2024.p01", "LOGBOO~3.P01"},
      {"LOGBOO~1.TXT", "LOGBOO~1.TXT"},
      {"logboo~2.txt", "LOGBOO~2.TXT"}}},
    {"from ten on the prefix gives way to the number",
     {{"Nachricht-01.txt", "NACHRI~1.TXT"},
      {"Nachricht-02.txt", "NACHRI~2.TXT"},
      {"Nachricht-03.txt", "NACHRI~3.TXT"},
      {"Nachricht-04.txt", "NACHRI~4.TXT"},
      {"Nachricht-05.txt", "NACHRI~5.TXT"},
      {"Nachricht-06.txt", "NACHRI~6.TXT"},
      {"Nachricht-07.txt", "NACHRI~7.TXT"},
      {"Nachricht-08.txt", "NACHRI~8.TXT"},
      {"Nachricht-09.txt", "NACHRI~9.TXT"},
      {"Nachricht-10.txt", "NACHR~10.TXT"}}},
    {"names without an extension, and odd characters",
     {{"README", "README"},
      {"Read Me First", "README~1"},
      {"FOO.", "FOO~1"},
      {"A.B.C", "AB~1.C"},
      {"\xc3\xa4rger.txt", "_RGER~1.TXT"}}},
};

// Every order of the same directory lists the same names.
std::vector<std::vector<std::string>> ordersOf(const Directory& d) {
    std::vector<std::string> names;
    for (const auto& f : d.files) names.push_back(f.first);
    std::vector<std::vector<std::string>> orders = {names};
    std::reverse(names.begin(), names.end());
    orders.push_back(names);
    std::sort(names.begin(), names.end());
    orders.push_back(names);
    return orders;
}

TEST(NameView, GivesEveryFileItsName) {
    for (const auto& d : directories) {
        for (const auto& order : ordersOf(d)) {
            readDirectory(order);
            for (const auto& [real, dos] : d.files) {
                EXPECT_EQ(listed(real, true), dos) << d.what << ": " << real;
                EXPECT_EQ(listed(real), dos) << d.what << ": " << real;
                EXPECT_TRUE(platform::holdsName(real.c_str(), dos.c_str())) << d.what << ": " << real;
                // An alias leads back to its file, whatever the case it is asked in.
                char upper[platform::dosNameCapacity + 256];
                platform::upperName(real.c_str(), upper, sizeof upper);
                if (dos == upper) continue;
                std::string asked = dos;
                std::transform(asked.begin(), asked.end(), asked.begin(),
                               [](char c) { return static_cast<char>(std::tolower(c)); });
                const char* back = platform::aliasedName(asked.c_str());
                EXPECT_EQ(back != nullptr ? std::string(back) : "(none)", real) << d.what << ": " << dos;
            }
            EXPECT_FALSE(platform::namesSkipped()) << d.what;
        }
    }
}

// Files met after the directory was read, in turn: each gets a name no file has had in the run,
// and the names given before stay.
struct LaterFile {
    const char* real;
    const char* dos;
};

TEST(NameView, FilesMetLaterNeverTakeAGivenName) {
    const std::vector<std::string> before = {"log.p01", "LogBook_2024.p01", "LogBook_2025.p01", "mail.txt"};
    const LaterFile later[] = {
        {"log.p02", "LOG.P02"},    // the base that holds LOG: one set still
        {"LOG.P01", "LOG~1.P01"},  // a first spelling, but LOG.P01 is given
        {"Log.p03", "LOG~2.P03"},
        {"LogBook_2023.p01", "LOGBOO~3.P01"},  // first in byte order, yet the next number
        {"LogBook_2024.p02", "LOGBOO~1.P02"},  // joins its base
        {"LOGBOO~1.P01", "LOGBOO~4.P01"},      // an 8.3 name, but given as an alias
        {"MAIL.TXT", "MAIL~1.TXT"},
        {"new.txt", "NEW.TXT"},
        {"NEW.TXT", "NEW~1.TXT"},  // the name was given a moment ago
    };
    readDirectory(before);
    std::map<std::string, std::string> given;
    for (const auto& real : before) given[real] = listed(real);
    EXPECT_EQ(given["log.p01"], "LOG.P01");
    EXPECT_EQ(given["LogBook_2024.p01"], "LOGBOO~1.P01");
    for (const auto& f : later) {
        EXPECT_EQ(listed(f.real), f.dos) << f.real;
        given[f.real] = f.dos;
        // Asked again, every file keeps its name.
        for (const auto& [real, dos] : given)
            EXPECT_EQ(listed(real), dos) << "after " << f.real << ": " << real;
    }
    std::set<std::string> distinct;
    for (const auto& entry : given) distinct.insert(entry.second);
    EXPECT_EQ(distinct.size(), given.size());
}

// A deterministic stream of numbers for the big directories.
struct Stream {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// 8.3 names in random case, no two alike but for case: so many that their keys share slots of
// the table, which must still tell each name's spellings apart exactly. Beside every tenth, its
// all upper-case spelling, which comes first.
TEST(NameView, BigMixedCaseDirectory) {
    Stream random{42};
    std::vector<std::string> names;
    std::set<std::string> upperTwins;
    for (int i = 0; i < 100000; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "qx%06d.abc", i);
        for (char* c = name; *c != '\0'; c++) {
            if (*c >= 'a' && *c <= 'z' && (random.next() & 1) != 0) *c = static_cast<char>(*c - 'a' + 'A');
        }
        if (name[0] == 'Q' && name[1] == 'X' && name[9] == 'A' && name[10] == 'B' && name[11] == 'C')
            name[0] = 'q';
        names.push_back(name);
        if (i % 10 == 0) {
            char upper[16];
            platform::upperName(name, upper, sizeof upper);
            names.push_back(upper);
            upperTwins.insert(name);
        }
    }
    std::vector<std::string> shuffled = names;
    for (std::size_t i = shuffled.size(); i > 1; i--) std::swap(shuffled[i - 1], shuffled[random.next() % i]);
    readDirectory(shuffled);
    std::set<std::string> seen;
    for (const auto& real : names) {
        std::string dos = listed(real, true);
        EXPECT_EQ(listed(real), dos) << real;
        char upper[16];
        platform::upperName(real.c_str(), upper, sizeof upper);
        if (upperTwins.count(real) != 0) {
            EXPECT_NE(dos.find('~'), std::string::npos) << real << " listed as " << dos;
        } else {
            EXPECT_EQ(dos, upper) << real;
        }
        EXPECT_TRUE(seen.insert(dos).second) << "twice: " << dos;
    }
}

// Past the room: the files that need an alias and find none are not listed, and the table says
// so; 8.3 names are listed all the same, and the files listed keep their names.
TEST(NameView, PastTheRoomFilesAreNotListed) {
    Room room(3);
    const std::vector<std::string> names = {"Long-Name-1.txt", "Long-Name-2.txt", "Long-Name-3.txt",
                                            "Long-Name-4.txt", "PLAIN.TXT",       "plain.txt"};
    readDirectory(names);
    int unlisted = 0;
    std::set<std::string> seen;
    for (const auto& real : names) {
        std::string dos = listed(real);
        if (dos.empty()) {
            unlisted++;
            continue;
        }
        EXPECT_TRUE(seen.insert(dos).second) << dos;
        EXPECT_EQ(listed(real), dos) << real;
    }
    EXPECT_EQ(unlisted, 2);
    EXPECT_EQ(listed("PLAIN.TXT"), "PLAIN.TXT");
    EXPECT_TRUE(platform::namesSkipped());
    EXPECT_EQ(listed("Later-Long-Name.txt"), "");
    EXPECT_EQ(listed("later.txt"), "LATER.TXT");

    // With room for all of them, nothing goes unlisted.
    platform::namesSetRoom(5);
    readDirectory(names);
    for (const auto& real : names) EXPECT_NE(listed(real), "") << real;
    EXPECT_FALSE(platform::namesSkipped());
}

}  // namespace
