// The scenario harness over the fake platform.

#include "tests/scenario/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <sstream>

#include "base/run_state.h"
#include "run/driver.h"
#include "tests/scenario/english.h"

namespace scenario {

namespace {

// Kept apart from run() so that nothing of run()'s own frame lives across the jump.
void runToEnd() {
    // setjmp gives 0 on the direct call, which starts the program. A jump to the exit point makes
    // it give another value, so control falls out as after a normal return. The jump is valid only
    // while this call is still active.
    if (setjmp(fake::exitPoint()) == 0) runMain();
}

}  // namespace

fake::Outcome run(const fake::World& world) {
    fake::install(world);
    // The run state is global and a test may call run() more than once, so old state is cleared
    // first. Clearing it here and not at the end lets a test read runState afterwards.
    resetRunState();
    runToEnd();
    return fake::collect();
}

std::string afterBanner(const fake::Outcome& outcome) {
    const std::string& t = outcome.transcript;
    // Skips the leading switch if there is one, then steps past three newlines. A transcript with
    // fewer than three gives an empty string, just like a banner with nothing after it.
    std::size_t pos = t.compare(0, 3, "{L}") == 0 ? 3 : 0;
    for (int i = 0; i < 3 && pos != std::string::npos; i++) {
        pos = t.find('\n', pos);
        if (pos != std::string::npos) pos++;
    }
    return pos == std::string::npos ? std::string() : t.substr(pos);
}

fake::File partFile(const std::string& name, const std::string& original, int part, int parts) {
    fake::File f;
    f.name = name;
    // A name of up to 12 characters is padded, which gives a line of 55. With three-digit numbers
    // a name of 36 still fits; snprintf cuts a longer line at its end, where the line break
    // stands.
    char header[80];
    std::snprintf(header, sizeof header, " go_7+. %03d of %03d %-12s 0006000 (7PLUS v2.25)\r\n", part, parts,
                  original.c_str());
    f.content = std::string(header) + "code line\r\n";
    return f;
}

fake::File correctionFile(const std::string& name, const std::string& target) {
    fake::File f;
    f.name = name;
    f.content = " go_text. " + name + "\r\n7PLUS correction: " + target + " 6000 021 [x]\r\n";
    return f;
}

fake::File plainFile(const std::string& name, const std::string& content) {
    fake::File f;
    f.name = name;
    f.content = content;
    return f;
}

fake::File withStamp(fake::File file, int hour, int minute, int second) {
    file.stamp.hour = hour;
    file.stamp.minute = minute;
    file.stamp.second = second;
    return file;
}

std::string decoding(const std::string& base) { return msg("Decodieren von " + base + ".Pxx"); }
std::string question(const std::string& subject, const std::string& action) {
    return prompt(subject + " " + action + " [J/N/Esc] ?");
}
std::string declined(const std::string& subject) { return "\nOk, " + subject + " wird nicht bearbeitet.\n"; }

fake::DecoderRun outcome(const std::string& arg, int code, std::vector<fake::File> writes) {
    fake::DecoderRun r;
    r.arg = arg;
    r.code = code;
    r.writes = std::move(writes);
    return r;
}

fake::File p01(const std::string& base) { return partFile(base + ".P01", base + ".BIN"); }

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

void checkRun(const RunCase& c) {
    for (bool inEnglishToo : {false, true}) {
        // A case with a reason in germanOnly ends after the first pass.
        if (inEnglishToo && c.germanOnly != nullptr) break;
        SCOPED_TRACE(inEnglishToo ? "in English" : "in German");
        fake::World w;
        w.args = c.args;
        w.files = c.files;
        w.keys = c.keys;
        w.decoder = c.decoder;
        if (inEnglishToo) w.env.emplace_back("LANG", "en_US.UTF-8");
        fake::Outcome o = run(w);
        EXPECT_EQ(afterBanner(o), inEnglishToo ? inEnglish(c.output, w.rules) : c.output);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.calls, c.calls);
        // An empty list means unchecked, and the loop still goes on to the English pass.
        if (c.left.empty()) continue;
        std::vector<std::string> left;
        for (const fake::File& f : o.files) left.push_back(f.name);
        // Sorted by byte value, so the expected list needs capitals before small letters: LOG.BIN
        // comes before log.p01.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
    }
}

std::string report(const std::string& decoded, const std::string& undecodable) {
    auto lines = [](const std::string& names) {
        // Names are split at white space; an empty list leaves the heading directly followed by
        // the closing switch.
        std::istringstream in(names);
        std::string name, out;
        while (in >> name) out += "  " + name + ".Pxx\n";
        return out;
    };
    return "{L}\nZwirbelhut-Statistik:\n═════════════════════\nErfolgreich decodiert:\n{H}" + lines(decoded) +
           "{L}\nNicht decodierbare Files:\n{H}" + lines(undecodable) + "{L}\n";
}

std::string findings(const std::string& heading, const std::string& lines) {
    std::string out = heading + "\n{H}";
    // Splits at semicolons without trimming: "a;b" gives two lines, an empty text none.
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line, ';')) out += "  " + line + "\n";
    return out + "{L}\n";
}

std::string filesWritten(const std::string& lines) { return findings("Geschriebene Files:", lines); }
std::string incomplete(const std::string& lines) {
    return findings("Unvollständige oder beschädigte Sets:", lines);
}
std::string deleted(int count) { return "Gelöschte Quellfiles: " + std::to_string(count) + "\n"; }

}  // namespace scenario
