// The name view held to the plain model of its rules (name_model.h) over random directories:
// bases that collide in their first six characters, 8.3 names in several spellings, names that
// look like aliases, files made, deleted and made again during the run, the Windows folding and
// a small room; each directory read in several orders. A failure names its seed;
// ZWIRB_NAME_SEED=<seed> runs that directory alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "name_model.h"
#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"

namespace {

struct Random {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    std::size_t below(std::size_t n) { return next() % n; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }
};

// A real name: mostly from bases that make aliases collide (one prefix for many bases, a
// prefix that is another's cut short, 8.3 names that look like aliases), in random case.
std::string randomName(Random& r) {
    static const char* const shortBases[] = {"log",      "foo",     "mail",     "x",
                                             "readme",   "qx0000",  "logboo~1", "foo~1",
                                             "abcde~10", "abcde~1", "nachri~1", "logbo~10"};
    static const char* const longBases[] = {
        "logbook_2024", "logbook_2025", "nachricht-",   "abcdef",  "abc de",   "ab cde", "abcd.e",
        "qx0000 long",  "read me",      "\xc3\xa4rger", "foo bar", "mail.box", "logboo"};
    static const char* const extensions[] = {"",  "",     "txt",     "p01",  "p02",  "cor", "7pl",
                                             "x", "text", "textile", "7plx", "p 01", "."};
    std::string name = r.below(2) == 0 ? r.pick(shortBases) : r.pick(longBases);
    if (name == "nachricht-" || name == "abcdef" || name == "logboo") {
        for (std::size_t digits = r.below(3); digits > 0; digits--)
            name += static_cast<char>('0' + r.below(10));
    }
    std::string ext = r.pick(extensions);
    if (ext == ".") {
        name += ".";
    } else if (!ext.empty()) {
        name += "." + ext;
    }
    // Case: all lower, all upper, or letter by letter.
    std::size_t style = r.below(3);
    for (char& c : name) {
        bool up = style == 1 || (style == 2 && r.below(2) == 0);
        if (up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

// A file the run makes: a random name, a name given in the run (an alias, say) in random case,
// or the real base of a file met with another extension.
std::string madeName(Random& r, model::Names& expected, const std::vector<std::string>& met) {
    static const char* const extensions[] = {"", "txt", "TXT", "p01", "P01", "cor", "x"};
    std::size_t kind = r.below(3);
    if (kind == 0 || met.empty()) return randomName(r);
    std::string real = met[r.below(met.size())];
    if (kind == 1) {
        real = expected.name(real);
        if (real.empty()) return randomName(r);
        for (char& c : real) {
            if (c >= 'A' && c <= 'Z' && r.below(2) == 0) c = static_cast<char>(c - 'A' + 'a');
        }
    }
    std::size_t dot = real.rfind('.');
    std::string ext = r.pick(extensions);
    return (dot == std::string::npos ? real : real.substr(0, dot)) + (ext.empty() ? "" : "." + ext);
}

std::string listed(const std::string& real, bool known) {
    char dos[platform::dosNameCapacity];
    return platform::dosNameOf(real.c_str(), known, dos) ? std::string(dos) : std::string();
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string show(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += " \"" + n + "\"";
    return out;
}

// One directory, read in four orders, each followed by the same changes. "" when the view
// agrees with the model throughout; else what went wrong.
std::string checkDirectory(std::uint64_t seed) {
    Random r{seed * 0x9E3779B97F4A7C15ULL + 1};
    std::set<std::string> made;
    std::size_t count = 1 + r.below(r.below(4) == 0 ? 60 : 16);
    while (made.size() < count) made.insert(randomName(r));
    std::vector<std::string> files(made.begin(), made.end());
    for (std::size_t i = files.size(); i > 1; i--) std::swap(files[i - 1], files[r.below(i)]);
    bool fold = r.below(3) == 0;
    std::size_t room = r.below(4) == 0 ? 1 + r.below(files.size()) : platform::aliasRoom;
    std::uint64_t changeSeed = r.next();

    std::vector<std::vector<std::string>> orders = {files};
    orders.push_back(std::vector<std::string>(files.rbegin(), files.rend()));
    orders.push_back(std::vector<std::string>(made.begin(), made.end()));
    orders.push_back(files);
    for (std::size_t i = files.size(); i > 1; i--) std::swap(orders[3][i - 1], orders[3][r.below(i)]);

    std::ostringstream what;
    what << "seed " << seed << (fold ? ", folding bases" : "") << ", room " << room << ", files"
         << show(files);
    for (std::size_t o = 0; o < orders.size(); o++) {
        model::Names expected(fold, room);
        expected.read(files);
        platform::namesFoldBases(fold);
        platform::namesSetRoom(room);
        platform::namesReset();
        for (const auto& f : orders[o]) platform::namesNote(f.c_str());
        platform::namesSettle();

        std::ostringstream steps;
        auto differs = [&](const std::string& real, bool known) {
            std::string want = expected.name(real);
            std::string got = listed(real, known);
            if (got == want) return false;
            what << "; read in order" << show(orders[o]) << steps.str() << ": \"" << real << "\" listed as \""
                 << got << "\", the rules give \"" << want << "\"";
            return true;
        };
        // The files of the reading while none has been made since, in a random order.
        std::vector<std::string> present = files;
        Random changes{changeSeed};
        std::vector<std::string> asked = files;
        for (std::size_t i = asked.size(); i > 1; i--) std::swap(asked[i - 1], asked[changes.below(i)]);
        for (const auto& f : asked) {
            if (differs(f, true)) return what.str();
        }
        // The reading as a walk gives it back while nothing has changed: in the order noted,
        // each file under the name the rules give it.
        auto replayDiffers = [&]() {
            if (platform::namesRead() != orders[o].size()) return true;
            for (std::size_t i = 0; i < orders[o].size(); i++) {
                char dos[platform::dosNameCapacity];
                std::string got = platform::readDosName(i, dos) ? std::string(dos) : std::string();
                if (platform::readName(i) != orders[o][i] || got != expected.name(orders[o][i])) {
                    what << "; read in order" << show(orders[o]) << steps.str() << ": file " << i
                         << " of the reading given back as \"" << platform::readName(i) << "\" \"" << got
                         << "\"";
                    return true;
                }
            }
            return false;
        };
        if (replayDiffers()) return what.str();
        // Files made, deleted and made again, each looked up when it appears; others asked again.
        std::vector<std::string> gone;
        std::set<std::string> met(files.begin(), files.end());
        for (std::size_t step = changes.below(12); step > 0; step--) {
            std::size_t kind = changes.below(4);
            if (kind == 0 && !present.empty()) {
                std::size_t i = changes.below(present.size());
                gone.push_back(present[i]);
                present.erase(present.begin() + static_cast<long>(i));
                steps << ", deleted \"" << gone.back() << "\"";
                continue;
            }
            std::string real;
            if (kind == 1 && !gone.empty()) {
                real = gone[changes.below(gone.size())];
                gone.erase(std::find(gone.begin(), gone.end(), real));
            } else if (kind == 2 && !present.empty()) {
                real = present[changes.below(present.size())];
            } else {
                real = madeName(changes, expected, std::vector<std::string>(met.begin(), met.end()));
                if (std::find(present.begin(), present.end(), real) != present.end()) continue;
                gone.erase(std::remove(gone.begin(), gone.end(), real), gone.end());
            }
            if (std::find(present.begin(), present.end(), real) == present.end()) {
                present.push_back(real);
                steps << ", made \"" << real << "\"";
            }
            met.insert(real);
            if (differs(real, false)) return what.str();
        }
        // Every file met keeps its name; an alias leads back to its file in any case; no name is
        // given twice.
        std::set<std::string> names;
        for (const auto& real : met) {
            if (differs(real, false)) return what.str();
            std::string dos = expected.name(real);
            if (dos.empty()) continue;
            if (!names.insert(dos).second) return what.str() + ": the rules give " + dos + " twice";
            if (!platform::holdsName(real.c_str(), dos.c_str()))
                return what.str() + ": " + real + " does not hold " + dos;
            const char* back = platform::aliasedName(lower(dos).c_str());
            std::string want = expected.aliased(dos);
            if ((back != nullptr ? std::string(back) : std::string()) != want) {
                return what.str() + steps.str() + ": the alias " + dos + " leads to \"" +
                       (back != nullptr ? back : "") + "\", not \"" + want + "\"";
            }
        }
        if (replayDiffers()) return what.str();
        if (platform::namesSkipped() != expected.skipped()) {
            what << steps.str() << ": namesSkipped() is " << platform::namesSkipped();
            return what.str();
        }
    }
    return "";
}

TEST(NameViewModel, RandomDirectoriesFollowTheRules) {
    const char* only = std::getenv("ZWIRB_NAME_SEED");
    std::uint64_t first = 1, last = 4000;
    if (only != nullptr) first = last = std::strtoull(only, nullptr, 10);
    int failures = 0;
    for (std::uint64_t seed = first; seed <= last && failures < 5; seed++) {
        std::string wrong = checkDirectory(seed);
        if (!wrong.empty()) {
            failures++;
            ADD_FAILURE() << wrong << " (ZWIRB_NAME_SEED=" << seed << " runs it alone)";
        }
    }
    platform::namesFoldBases(false);
    platform::namesSetRoom(0);
    platform::namesReset();
}

}  // namespace
