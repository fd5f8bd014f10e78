// The seeded arrival test of a watch, shared by the suite (the stand-in) and the tier (the real
// coder): while `zwirb /w /g /k` runs, a writer drops sets whose parts come at different moments,
// mails written slowly in chunks, parts renamed into place, a capture file that grows, unrelated
// files made and deleted, each writer pausing less than the settle time; then the watch is ended.
// Test code only.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace e2e {

// One set as its sender made it.
struct SentSet {
    std::string original;                                    // the decoded file's name
    std::string bytes;                                       // what it holds
    std::vector<std::pair<std::string, std::string>> parts;  // each part's file name and text
};

// How the sets of a run are made, and how the coder comes to extract a mail.
struct ArrivalCoder {
    // The set of the base name (lower case, 8.3) with an original of size bytes in parts parts.
    std::function<SentSet(const std::string& base, int size, int parts, std::mt19937& rng)> make;
    // The stand-in extracts only what its script says: the writer adds, before a mail is written,
    // a line per part for the mail's name. The real coder reads the mail itself.
    bool scripted = false;
    // What the coder prints when a decode fails on what it was given.
    std::vector<std::string> failures;
};

// Runs one seeded arrival over a fresh sandbox, zwirb started by run (its args set here), and
// checks the property: every set complete at the end is decoded exactly once and stands byte for
// byte; no coder run saw a part half-written or a set incomplete; nothing was deleted but sources
// of what was decoded; the watch ended with its summary and status 0.
void checkArrivals(unsigned seed, const ArrivalCoder& coder, RunSetup run);

}  // namespace e2e
