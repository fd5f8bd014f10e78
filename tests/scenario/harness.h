// Runs the whole program over a fake world and hands back what it did. Helpers build the
// console forms that expectations are written in.
#pragma once

#include <string>

#include "platform/fake/fake_platform.h"

namespace scenario {

fake::Outcome run(const fake::World& world);
// The transcript after the leading low switch and the three banner lines.
std::string afterBanner(const fake::Outcome& outcome);

// A highlighted message, a highlighted question, and a plain line, as the transcript shows them.
inline std::string msg(const std::string& text) { return "{H}\n" + text + "\n{L}"; }
inline std::string prompt(const std::string& text) { return "{H}\n" + text + "{L}"; }
inline std::string line(const std::string& text) { return text + "\n"; }

// Files as the decoder writes them: an encoded part with its header line, a correction file.
fake::File partFile(const std::string& name, const std::string& original);
fake::File correctionFile(const std::string& name, const std::string& target);
fake::File plainFile(const std::string& name, const std::string& content = "text\r\n");
fake::File withStamp(fake::File file, int hour, int minute, int second = 0);

// The report as the transcript shows it, from its two lists.
std::string report(const std::string& decoded, const std::string& undecodable);

constexpr int F1 = 256 + 59;  // a key without a character: 0, then scan code 59
constexpr int keyEnterCode = 13;
constexpr int keyEscCode = 27;

}  // namespace scenario
