// The DOS names of a directory under the Windows backend's rules (platform/common/name_view.h
// with namesFoldBases), fed with real names directly: spellings of one base are one base, and
// only two spellings of one whole name are told apart. Wine cannot make such twins, but another
// system can leave them in a directory that Windows or Wine shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"

namespace {

// Reads a directory into the table as the Windows backend does: in the order given.
void readDirectory(const std::vector<std::string>& names) {
    platform::namesFoldBases(true);
    platform::namesReset();
    for (const auto& n : names) platform::namesNote(n.c_str());
    platform::namesSettle();
}

// The name a file is listed under, "" when it is not listed. known: it was in the reading.
std::string listed(const std::string& real, bool known) {
    char dos[platform::dosNameCapacity];
    return platform::dosNameOf(real.c_str(), known, dos) ? std::string(dos) : std::string();
}

struct Directory {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // real name, DOS name
};

const Directory directories[] = {
    {"spellings of one base keep their names",
     {{"Foo.P01", "FOO.P01"}, {"FOO.p02", "FOO.P02"}, {"foo.cor", "FOO.COR"}, {"foo", "FOO"}}},
    {"two spellings of one name: the first in byte order keeps it",
     {{"LOG.P01", "LOG.P01"},
      {"LOG.p02", "LOG.P02"},
      {"LOG.p03", "LOG.P03"},
      {"log.p01", "LOG~1.P01"},
      {"log.p02", "LOG~1.P02"}}},
    {"a name without extension is its base",
     {{"README", "README"}, {"Readme", "README~1"}, {"readme.txt", "README.TXT"}}},
    {"long names as everywhere",
     {{"LogBook_2024.p01", "LOGBOO~1.P01"}, {"LogBook_2024.p02", "LOGBOO~1.P02"}, {"x.corrupt", "X~1.CO~"}}},
};

TEST(NameRules, SpellingsOfOneBaseAreOneBase) {
    for (const auto& d : directories) {
        std::vector<std::string> names;
        for (const auto& f : d.files) names.push_back(f.first);
        for (int order = 0; order < 2; order++) {
            readDirectory(names);
            for (const auto& [real, dos] : d.files) {
                EXPECT_EQ(listed(real, true), dos) << d.what << ": " << real;
                EXPECT_EQ(listed(real, false), dos) << d.what << ": " << real;
                EXPECT_TRUE(platform::holdsName(real.c_str(), dos.c_str())) << d.what << ": " << real;
                if (dos.find('~') == std::string::npos) continue;
                const char* back = platform::aliasedName(dos.c_str());
                EXPECT_EQ(back != nullptr ? std::string(back) : "(none)", real) << d.what << ": " << dos;
            }
            std::reverse(names.begin(), names.end());
        }
    }
}

// Files met after the reading: a spelling of a base already there keeps its 8.3 name, a second
// spelling of a whole name takes a name no file has had.
TEST(NameRules, FilesMetLater) {
    readDirectory({"Foo.P01", "LogBook_2024.p01"});
    const std::pair<std::string, std::string> later[] = {{"foo.p02", "FOO.P02"},
                                                         {"FOO.P01", "FOO~1.P01"},
                                                         {"LOGBOO~1.P01", "LOGBOO~2.P01"},
                                                         {"Foo.P01", "FOO.P01"}};
    for (const auto& [real, dos] : later) EXPECT_EQ(listed(real, false), dos) << real;
    platform::namesFoldBases(false);
}

}  // namespace
