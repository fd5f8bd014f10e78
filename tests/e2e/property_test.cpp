// The promise of "/k", tested on random mailboxes: every decoded original stands as the coder
// wrote it, nothing is deleted but the sources of what was decoded, and every other file that
// was there is unchanged. A seeded generator builds each mailbox from what mailboxes hold: sets,
// single-part files, lost and damaged parts with and without their correction files, stray
// parts of another upload, mails quoting parts, near misses of the part extensions, originals
// named like parts or without an extension, sets whose names differ only in case, parts saved
// under long names, a file sent twice (the same size, another stamp) whose parts are mixed, and
// files that arrive while a set is decoded (its own part sent again, a part of another set).
// The stand-in decodes what is whole. Each mailbox is worked twice, with edits of the decoded
// files and sources extracted again in between. A failure names its seed; ZWIRB_PROPERTY_SEED=N
// runs that mailbox alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "e2e_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Mailbox {
    std::vector<FileSpec> files;
    std::string script;
    std::set<std::string> sources;            // files that a decode of their set may delete
    std::map<std::string, std::string> made;  // decoded originals and their content afterwards
};

// What the stand-in writes as an original of partText's default size.
const std::string kDecodedText = wholeOriginal("decoded by the stand-in\n", 6000);

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string partExt(int k) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".p%02x", k);
    return ext;
}

// One mailbox from the seed.
Mailbox generate(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Mailbox box;
    const int items = 1 + pick(7);
    for (int item = 0; item < items; ++item) {
        const std::string tag = std::to_string(item);
        const int kind = pick(11);
        if (kind == 0 || kind == 1) {
            // A set, whole or with a part lost or damaged, and maybe its correction file.
            const std::string base = "set" + tag;
            const std::string original = "SET" + tag + ".BIN";
            const int parts = 2 + pick(3);
            const int fault = pick(3);  // 0 whole, 1 a part lost, 2 a part damaged
            const bool withCor = pick(2) == 0;
            const int lost = fault == 1 ? 2 + pick(parts - 1) : 0;
            std::vector<std::string> present;
            for (int k = 1; k <= parts; ++k) {
                if (k == lost) continue;
                box.files.push_back(text(base + partExt(k), partText(original, k, parts)));
                present.push_back(base + partExt(k));
            }
            if (withCor) {
                box.files.push_back(text(base + ".cor", correctionText(original, 6000, parts)));
                box.script += base + ".cor exit 0\n";
            }
            const bool decodes = fault == 0 || (fault == 2 && withCor);
            if (!decodes) box.script += base + ".p01 exit 11\n";
            if (decodes) {
                box.sources.insert(present.begin(), present.end());
                if (withCor) box.sources.insert(base + ".cor");
                box.made[lowered(original)] = kDecodedText;
            }
            // A stray part of another upload of the same name.
            if (pick(2) == 0)
                box.files.push_back(
                    text(base + partExt(parts + 1), partText(original, parts + 1, parts + 1)));
        } else if (kind == 2) {
            const std::string base = "one" + tag;
            box.files.push_back(text(base + ".7pl", partText("ONE" + tag + ".TXT", 1, 1)));
            box.sources.insert(base + ".7pl");
            box.made["one" + tag + ".txt"] = kDecodedText;
        } else if (kind == 3) {
            // A mail that quotes a part, and one with a correction header line.
            box.files.push_back(
                text("mail" + tag + ".txt", "From DL1XYZ\n\n" + partText("SET" + tag + ".BIN", 1, 2)));
            box.files.push_back(text("note" + tag + ".txt", correctionText("SET" + tag + ".BIN")));
        } else if (kind == 4) {
            // Near misses of a decoded single-part file's extension.
            const std::string base = "near" + tag;
            const std::string original = "NEAR" + tag + ".BIN";
            box.files.push_back(text(base + ".7pl", partText(original, 1, 1)));
            box.sources.insert(base + ".7pl");
            box.made[lowered(original)] = kDecodedText;
            const char* misses[] = {".p0", ".p1", ".pg1", ".p001", ".7p", ".7plx", ".pas", ".p00"};
            box.files.push_back(text(base + misses[pick(8)], partText(original, 1, 1)));
        } else if (kind == 5) {
            // An original named like a part: named like part 2 of its own set, it would overwrite
            // that part, so the set is never decoded.
            const std::string base = "log" + tag;
            const int named = 2 + pick(7);
            const std::string original = "LOG" + tag + ".P0" + std::to_string(named);
            box.files.push_back(text(base + ".p01", partText(original, 1, 2)));
            box.files.push_back(text(base + ".p02", partText(original, 2, 2)));
            if (named != 2) {
                box.sources.insert({base + ".p01", base + ".p02"});
                box.made[lowered(original)] = kDecodedText;
            }
        } else if (kind == 6) {
            // An original without an extension, with a correction file for it.
            const std::string base = "readme" + tag;
            const std::string original = "README" + tag;
            box.files.push_back(text(base + ".p01", partText(original, 1, 2)));
            box.files.push_back(text(base + ".p02", partText(original, 2, 2)));
            box.files.push_back(text(base + ".cor", correctionText(original, 6000, 2)));
            box.script += base + ".cor exit 0\n";
            box.sources.insert({base + ".p01", base + ".p02", base + ".cor"});
            box.made[lowered(original)] = kDecodedText;
        } else if (kind == 7) {
            // Two sets whose names differ only in case; the lower one fails.
            const std::string base = "twin" + tag;
            const std::string upper = "TWIN" + tag;
            box.files.push_back(text(upper + ".P01", partText(upper + ".BIN", 1, 2)));
            box.files.push_back(text(upper + ".P02", partText(upper + ".BIN", 2, 2)));
            box.files.push_back(text(base + ".p01", partText(upper + ".DAT", 1, 2)));
            box.files.push_back(text(base + ".p02", partText(upper + ".DAT", 2, 2)));
            box.script += base + ".p01 exit 11\n";
            box.sources.insert({upper + ".P01", upper + ".P02"});
            box.made[lowered(upper + ".BIN")] = kDecodedText;
        } else if (kind == 10) {
            // Files that arrive while the run goes on: while the set is decoded, its part 2 is sent
            // again under its name, and the first part of another set arrives. Neither was read
            // by the decode of the set, so neither is deleted.
            const std::string base = "busy" + tag;
            const std::string original = "BUSY" + tag + ".BIN";
            box.files.push_back(text(base + ".p01", partText(original, 1, 2)));
            box.files.push_back(text(base + ".p02", partText(original, 2, 2)));
            const std::string again = partText(original, 2, 2) + "sent again\n";
            const std::string late = partText("LATE" + tag + ".BIN", 1, 2);
            box.script += standinWrites(base + ".p01", base + ".p02", again);
            box.script += standinWrites(base + ".p01", "late" + tag + ".p01", late);
            box.script += standinWrites(base + ".p01", lowered(original), kDecodedText);
            box.script += "late" + tag + ".p01 exit 11\n";
            box.sources.insert({base + ".p01", base + ".p02"});
            box.made[lowered(original)] = kDecodedText;
            box.made[base + ".p02"] = again;
            box.made["late" + tag + ".p01"] = late;
        } else if (kind == 9) {
            // A file sent twice, the same size with another stamp: a part of each sending. The
            // set would decode into a mix of both, so it is never decoded and nothing of it goes.
            const std::string base = "twice" + tag;
            const std::string original = "TWICE" + tag + ".BIN";
            box.files.push_back(text(base + ".p01", partText(original, 1, 2, 6000, "FE005D966938")));
            box.files.push_back(text(base + ".p02", partText(original, 2, 2, 6000, "FE005D96693A")));
        } else {
            // Parts saved under long names.
            const std::string base = "LongName_" + tag;
            const std::string original = "LONGNA" + tag + ".DAT";
            box.files.push_back(text(base + ".p01", partText(original, 1, 2)));
            box.files.push_back(text(base + ".p02", partText(original, 2, 2)));
            box.sources.insert({base + ".p01", base + ".p02"});
            box.made[lowered(original)] = kDecodedText;
        }
    }
    return box;
}

// The files of the working directory and their bytes.
std::map<std::string, std::string> contentsOf(const Sandbox& box) {
    std::map<std::string, std::string> files;
    for (const std::string& name : box.names()) files[name] = fileContent(box.work + "/" + name);
    return files;
}

// Runs the mailbox with "/k" and checks the promise; "" when it holds, else what broke.
std::string firstRun(const Sandbox& box, const Mailbox& mailbox, const RunSetup& run) {
    const std::map<std::string, std::string> before = contentsOf(box);
    const Result result = runPiped(box, run);
    if (result.timedOut) return "the run did not end";
    if (result.status != 0) return "status " + std::to_string(result.status) + "\n" + result.out + result.err;
    // A decoded original may take the name of one of its own parts: that name is the result now.
    std::set<std::string> sources;
    for (const std::string& name : mailbox.sources) {
        if (mailbox.made.count(name) == 0) sources.insert(name);
    }
    std::string broken;
    std::set<std::string> after;
    for (const std::string& name : box.names()) after.insert(name);
    for (const auto& [name, content] : before) {
        const bool gone = after.count(name) == 0;
        if (gone && sources.count(name) == 0) broken += "deleted, no source of a decode: " + name + "\n";
        if (!gone && mailbox.made.count(name) == 0 && fileContent(box.work + "/" + name) != content) {
            broken += "changed: " + name + "\n";
        }
        if (!gone && sources.count(name) != 0) broken += "source of a decode left: " + name + "\n";
    }
    for (const auto& [name, content] : mailbox.made) {
        if (fileContent(box.work + "/" + name) != content)
            broken += "decoded original missing or changed: " + name + "\n";
    }
    return broken.empty() ? "" : broken + result.out;
}

// The next day: the operator edits some decoded originals and the extraction brings some
// sources back, as copies of the parts the first run deleted. A second "/k" run changes and
// deletes nothing that was there before it, except sources of what it decoded or found decoded.
std::string secondRun(const Sandbox& box, const Mailbox& mailbox, const RunSetup& run, unsigned seed) {
    std::mt19937 rng(seed * 7919u + 1u);
    for (const auto& [name, content] : mailbox.made) {
        if (rng() % 2 == 0 && fs::exists(box.work + "/" + name))
            writeFile(box.work + "/" + name, content + "edited\n");
    }
    for (const FileSpec& f : mailbox.files) {
        if (mailbox.sources.count(f.name) != 0 && !fs::exists(box.work + "/" + f.name) && rng() % 2 == 0) {
            box.put(text(f.name, f.text, 0));
        }
    }
    const std::map<std::string, std::string> before = contentsOf(box);
    const Result result = runPiped(box, run);
    if (result.timedOut) return "the second run did not end";
    if (result.status != 0) return "second run: status " + std::to_string(result.status) + "\n" + result.out;
    std::string broken;
    const std::map<std::string, std::string> after = contentsOf(box);
    for (const auto& [name, content] : before) {
        const auto now = after.find(name);
        if (now == after.end() && mailbox.sources.count(name) == 0)
            broken += "second run deleted: " + name + "\n";
        if (now != after.end() && now->second != content) broken += "second run changed: " + name + "\n";
    }
    return broken.empty() ? "" : broken + result.out;
}

std::string checkMailbox(const Mailbox& mailbox, unsigned seed) {
    Sandbox box;
    for (const FileSpec& f : mailbox.files) box.put(f);
    RunSetup run;
    run.args = {"/k"};
    run.path = ZWIRB_STANDIN_DIR;
    run.script = mailbox.script;
    const std::string first = firstRun(box, mailbox, run);
    return first.empty() ? secondRun(box, mailbox, run, seed) : first;
}

TEST(Property, KDeletesExactlyTheSourcesOfWhatWasDecoded) {
    unsigned first = 1;
    int count = 250;
    if (const char* seed = std::getenv("ZWIRB_PROPERTY_SEED")) {
        first = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        const std::string broken = checkMailbox(generate(seed), seed);
        ASSERT_EQ(broken, "") << "seed " << seed << " (ZWIRB_PROPERTY_SEED=" << seed << " runs it alone)";
    }
}

}  // namespace
}  // namespace e2e
