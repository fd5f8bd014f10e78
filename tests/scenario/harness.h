// Runs the whole program over a fake world and hands back what it did. Helpers build the
// console forms that expectations are written in.
#pragma once

#include <string>
#include <vector>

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
fake::File partFile(const std::string& name, const std::string& original, int part = 1, int parts = 1);
fake::File correctionFile(const std::string& name, const std::string& target);
fake::File plainFile(const std::string& name, const std::string& content = "text\r\n");
fake::File withStamp(fake::File file, int hour, int minute, int second = 0);

// The report as the transcript shows it, from its two lists.
std::string report(const std::string& decoded, const std::string& undecodable);
// A section of the findings after the report: its heading, then the lines (separated by ";")
// highlighted, then a blank line.
std::string findings(const std::string& heading, const std::string& lines);
// The findings' sections that most runs show: the file each decode wrote ("FOO.Pxx: FOO.BIN"),
// and the parts of each set that could not be decoded ("FOO.BIN: 1 von 1 Teilen").
std::string filesWritten(const std::string& lines);
std::string incomplete(const std::string& lines);
// The findings' last lines: how many files "/k" deleted.
std::string deleted(int count);

// The texts a run shows, as the transcript shows them.
std::string decoding(const std::string& base);
std::string question(const std::string& subject, const std::string& action);
std::string declined(const std::string& subject);
// Defined here, inline, so that a table of any file sees them initialised before itself, in
// whatever order the files are linked.
inline const std::string nothingFound =  // the closing lines of a run that found nothing
    "Keine 7Plus-Files gefunden !\a\nHilfe mit zwirb -h\n";
inline const std::string abortQuestion =  // the abort question on its fresh line
    std::string("\n").append(prompt("Zwirbelhut abbrechen [J/N] ?\a"));

// A decoder run answering its argument with the code, after writing the files.
fake::DecoderRun outcome(const std::string& arg, int code, std::vector<fake::File> writes = {});
// The first part of a set, with its header line.
fake::File p01(const std::string& base);

// One whole run: what the world holds, and what the run must show, end with and leave.
struct RunCase {
    const char* name;
    std::vector<std::string> args = {};
    std::vector<fake::File> files = {};
    std::vector<int> keys = {};
    std::vector<fake::DecoderRun> decoder = {};
    std::string output;  // after the banner
    int status;
    std::vector<std::string> calls = {};  // the decoder's arguments, run by run
    std::vector<std::string> left = {};   // the directory afterwards, sorted; empty: not checked
    const char* germanOnly = nullptr;     // why the row runs in German alone (its keys differ)
};
void PrintTo(const RunCase& c, std::ostream* os);
// Runs the case and checks output, status, calls and the files left; then runs it again in
// English (LANG=en_US.UTF-8), its transcript in the English of po/en.po.
void checkRun(const RunCase& c);

constexpr int F1 = 256 + 59;  // a key without a character: 0, then scan code 59
constexpr int keyEnterCode = 13;
constexpr int keyEscCode = 27;

}  // namespace scenario
