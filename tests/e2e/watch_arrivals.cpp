// The seeded arrival test of a watch (see watch_arrivals.h). Test code only.

#include "watch_arrivals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace e2e {

namespace {

namespace fs = std::filesystem;

// Plays a random sender against a running watch, then checks what is left in the mailbox. One
// generator, seeded by the caller, picks the events, pauses and contents; the writer records each
// set it sent and each file it expects to stay. checkArrivals starts the watch first, lets the
// writer finish, waits for quiet, ends the watch by a signal and only then compares those records
// with the coder calls and the directory. The constant below has to match the ZWIRB_SETTLE value
// given to the watch, since pauses are derived from it.
constexpr int kSettleMs = 250;

// How a set comes into the mailbox.
enum class Way {
    dropped,  // its parts written in place, each in chunks, at different moments
    renamed,  // its parts written under hidden names, then renamed into place
    mailed,   // all its parts in one mail, written slowly in chunks
    captured  // appended to the capture file, which the terminal program keeps growing
};

// The unsent entries are indices into set.parts, taken from the back. They stay empty for mailed
// and captured sets, which go out whole in one text.
struct Delivery {
    SentSet set;
    Way way;
    std::vector<std::size_t> unsent;  // parts still to come
    bool lost = false;                // one part never comes: the set stays incomplete
};

class Writer {
  public:
    Writer(unsigned seed, const ArrivalCoder& coder, const Sandbox& box)
        : rng_(seed), coder_(coder), box_(box) {}

    void run() {
        // Gives 20 to 31 events. Of six equally likely choices two start a set, two send a further
        // part, one touches an unrelated file and one only pauses.
        const int events = 20 + pick(12);
        for (int e = 0; e < events; ++e) {
            switch (pick(6)) {
                case 0:
                case 1:
                    newSet();
                    break;
                case 2:
                case 3:
                    nextPart();
                    break;
                case 4:
                    unrelated();
                    break;
                default:
                    break;
            }
            // Most pauses let the directory settle just long enough for a batch to begin, so that
            // the next file comes while it works.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(pick(3) == 0 ? pick(kSettleMs / 2) : kSettleMs + pick(150)));
        }
        // Every set that is to be complete gets its missing parts at last.
        for (Delivery& d : deliveries_) {
            while (!d.unsent.empty() && !(d.lost && d.unsent.size() == 1)) sendPart(d);
        }
    }

    std::vector<Delivery> deliveries_;
    std::map<std::string, std::string> kept_;  // files the writer made and left, with their content

  private:
    // Yields 0 to n - 1, so n must be above zero. Each call advances the shared generator, so an
    // added or removed call changes all later choices of a seed.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    void pause(int most) { std::this_thread::sleep_for(std::chrono::milliseconds(pick(most + 1))); }
    std::string at(const std::string& name) const { return box_.work + "/" + name; }

    // Writes the text in two to four pieces, each pause shorter than the settle time.
    void writeInChunks(const std::string& path, const std::string& text, bool append = false) {
        std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        const int pieces = 2 + pick(3);
        std::size_t from = 0;
        for (int p = 1; p <= pieces; ++p) {
            // The end of piece p is its share of the length, rounded down: 100 bytes in 3 pieces
            // end at 33, 66 and 100.
            const std::size_t to =
                p == pieces ? text.size() : text.size() * static_cast<std::size_t>(p) / pieces;
            out.write(text.data() + from, static_cast<std::streamsize>(to - from));
            // Without the flush the bytes could sit in the stream's buffer through the pause, and
            // the watch would not see the file grow piece by piece.
            out.flush();
            from = to;
            if (p < pieces) pause(kSettleMs / 3);
        }
    }

    void script(const std::string& key, const SentSet& set) {
        // Lines are appended under the key of the file that carries the parts, so capture.log
        // gathers lines from each captured set.
        if (!coder_.scripted) return;
        std::ofstream lines(box_.aux + "/script.txt", std::ios::app);
        for (const auto& [name, text] : set.parts) lines << standinWrites(key, name, text);
    }

    std::string partsText(const SentSet& set) {
        std::string text;
        for (const auto& part : set.parts) text += part.second;
        return text;
    }

    void newSet() {
        if (deliveries_.size() >= 10) return;
        // The 4 has to equal the number of values in Way, and the letters in the next statement
        // have to keep their order: renamed is 1 and picks "n", so the fourth set would be named
        // n3. The running number keeps base names distinct.
        const Way way = static_cast<Way>(pick(4));
        const std::string base =
            std::string("dnmc").substr(static_cast<std::size_t>(way), 1) + std::to_string(deliveries_.size());
        Delivery d{coder_.make(base, 200 + pick(2300), 1 + pick(3), rng_), way, {}};
        if (way == Way::mailed) {
            const std::string mail = "mail-" + std::to_string(deliveries_.size()) + ".txt";
            script(mail, d.set);
            const std::string text =
                "From: DL1ABC\nSubject: " + d.set.original + "\n\n" + partsText(d.set) + "73\n";
            writeInChunks(at(mail), text);
            kept_[mail] = text;
        } else if (way == Way::captured) {
            script("capture.log", d.set);
            const std::string text = "*** DL1ABC de DB0XYZ\n" + partsText(d.set);
            writeInChunks(at("capture.log"), text, true);
            // The capture file is shared by several sets, so its expected content grows in step
            // with the appends; the first use starts from an empty string.
            kept_["capture.log"] += text;
        } else {
            for (std::size_t k = 0; k < d.set.parts.size(); ++k) d.unsent.push_back(k);
            std::shuffle(d.unsent.begin(), d.unsent.end(), rng_);
            // Only a set of several parts can be lost, one in four of them. As one part is sent
            // right away, a lost set always has some part in the mailbox and one that never comes.
            d.lost = d.set.parts.size() > 1 && pick(4) == 0;
            sendPart(d);
        }
        deliveries_.push_back(d);
    }

    void sendPart(Delivery& d) {
        // The names refer into set.parts, not into unsent, so they stay valid after the index is
        // removed.
        const auto& [name, text] = d.set.parts[d.unsent.back()];
        d.unsent.pop_back();
        if (d.way == Way::renamed) {
            // The hidden file lies in the mailbox itself, so the rename stays within one directory
            // and the part appears under its real name with its full text at once.
            const std::string hidden = at("." + name + ".tmp");
            writeInChunks(hidden, text);
            fs::rename(hidden, at(name));
        } else {
            writeInChunks(at(name), text);
        }
    }

    void nextPart() {
        // The pointers are good only until deliveries_ grows, so they are collected afresh on each
        // call and used before it returns.
        std::vector<Delivery*> open;
        for (Delivery& d : deliveries_) {
            if (!d.unsent.empty() && !(d.lost && d.unsent.size() == 1)) open.push_back(&d);
        }
        // The check for an empty list also keeps pick from dividing by zero.
        if (!open.empty()) sendPart(*open[static_cast<std::size_t>(pick(static_cast<int>(open.size())))]);
    }

    void unrelated() {
        if (!notes_.empty() && pick(2) == 0) {
            const std::string gone = notes_.back();
            notes_.pop_back();
            fs::remove(at(gone));
            // The record has to go together with the file, or the final check would report the
            // deleted note as lost.
            kept_.erase(gone);
            return;
        }
        // The counter never goes back, so a deleted note's name is not used again.
        const std::string name = "note-" + std::to_string(noteCount_++) + ".dat";
        const std::string text = "nothing encoded here " + std::to_string(pick(1000)) + "\n";
        writeInChunks(at(name), text);
        kept_[name] = text;
        notes_.push_back(name);
    }

    std::mt19937 rng_;
    const ArrivalCoder& coder_;
    const Sandbox& box_;
    std::vector<std::string> notes_;
    int noteCount_ = 0;
};

// Mailed and captured sets count as complete from the start; a lost set never does.
bool complete(const Delivery& d) { return d.unsent.empty(); }

}  // namespace

void checkArrivals(unsigned seed, const ArrivalCoder& coder, RunSetup run) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ZWIRB_TEST_SEED=" + std::to_string(seed) +
                 " repeats it)");
    Sandbox box;
    run.args = {"/w", "/g", "/k"};
    run.extraEnv.push_back("ZWIRB_SETTLE=0.25");
    Background zwirb(box, run);
    // The writer starts only after the watch has announced itself, so the files arrive while it is
    // running.
    ASSERT_TRUE(zwirb.waitFor("beobachtet")) << zwirb.output();
    Writer writer(seed, coder, box);
    writer.run();
    // Everything that came is worked once the output has rested for several settle times.
    ASSERT_TRUE(zwirb.waitQuiet(8 * kSettleMs)) << zwirb.output();
    zwirb.signal(SIGTERM);
    const Result result = zwirb.finish();
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("Beobachtung beendet"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
    for (const std::string& failure : coder.failures) {
        EXPECT_EQ(result.out.find(failure), std::string::npos) << "a coder run failed: " << failure << "\n"
                                                               << result.out;
    }

    std::map<std::string, int> decodes;
    for (const std::string& call : box.decoderCalls()) {
        // Extraction calls such as "qsl-mail.txt|-x" are left out. Other calls are counted under
        // the text before the first bar, or the whole call if there is none, so "qsl.7pl" counts
        // as itself.
        if (call.find("|-x") == std::string::npos) decodes[call.substr(0, call.find('|'))]++;
    }
    std::set<std::string> allowed;
    // Mails, the capture file and the remaining notes must stand unchanged, even when sets were
    // taken out of them.
    for (const auto& [name, text] : writer.kept_) {
        allowed.insert(name);
        EXPECT_EQ(fileContent(box.work + "/" + name), text) << name << " was changed or lost";
    }
    for (const Delivery& d : writer.deliveries_) {
        // Decodes are looked up by the first part's name, so the coder's make function has to list
        // that part first. A name without any call reads as 0.
        const std::string& first = d.set.parts.front().first;
        if (complete(d)) {
            EXPECT_EQ(decodes[first], 1) << d.set.original << " decoded " << decodes[first] << " times";
            EXPECT_TRUE(fileContent(box.work + "/" + d.set.original) == d.set.bytes)
                << d.set.original << " does not stand as sent";
            allowed.insert(d.set.original);
            // The parts of a decoded set may stay or be gone; allowing a name does not require the
            // file.
            for (const auto& part : d.set.parts) allowed.insert(part.first);
        } else {
            EXPECT_EQ(decodes[first], 0) << d.set.original << " was handed over incomplete";
            for (std::size_t k = 0; k < d.set.parts.size(); ++k) {
                // A part that was never sent has no file to compare, and its name stays out of the
                // allowed ones.
                if (std::find(d.unsent.begin(), d.unsent.end(), k) != d.unsent.end()) continue;
                const auto& [name, text] = d.set.parts[k];
                EXPECT_EQ(fileContent(box.work + "/" + name), text)
                    << name << " of an incomplete set was lost";
                allowed.insert(name);
            }
        }
    }
    // This sweep catches what the checks by name cannot, such as a hidden temporary file or a
    // stray output, provided names() lists it.
    for (const std::string& name : box.names()) {
        EXPECT_TRUE(allowed.count(name) == 1) << "unexpected file left: " << name;
    }
}

}  // namespace e2e
