// Failing system calls under the real POSIX backend. The faulty build of zwirb (fault_calls.cpp)
// runs with "/g /a /k" on a terminal over one small directory: a set of three parts with its
// correction, two single-part files (the coder fails on one), and a mail from which the stand-in
// extracts a set of two. For each row of the table (a call and an error), the run is made again
// for every call of that kind the run makes, that call failing, until the run makes no such call
// any more. Every run must end as the program ends (its report, the fatal error ending with the
// error's number, or the end for a coder that cannot be started or found), with no sanitizer
// report and the terminal as it was found; it must never delete a file whose set was not
// decoded, nor leave a file under another name without saying so, nor leave a set undecoded
// without naming it.

#include <gtest/gtest.h>

#include <termios.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>

#include "e2e_support.h"
#include "tests/fault_countdown.h"

namespace e2e {
namespace {

// The sets of the fixture: what the program's messages call each, what its decode writes, and
// the files it is decoded from.
struct SetOfFiles {
    std::string base;
    std::string original;
    std::vector<std::string> sources;
};
const std::vector<SetOfFiles> kSets = {
    {"LOGBOOK", "logbook.dat", {"logbook.p01", "logbook.p02", "logbook.p03", "logbook.cor"}},
    {"QSL", "qsl.txt", {"qsl.7pl"}},
    {"BEACON", "beacon.txt", {"beacon.p01", "beacon.p02"}},  // extracted from the mail
    {"BAD", "bad.txt", {"bad.7pl"}},                         // its decode always fails
};
const std::vector<std::string> kCleanLeft = {"bad.7pl", "beacon.txt", "logbook.dat", "mail.txt", "qsl.txt"};

const std::vector<FileSpec> kBeacon = partSet("beacon", "BEACON.TXT", 2, 3000);

std::vector<FileSpec> fixture() {
    std::vector<FileSpec> files = partSet("logbook", "LOGBOOK.DAT", 3);
    files.push_back(text("logbook.cor", correctionText("LOGBOOK.DAT")));
    files.push_back(partSet("qsl", "QSL.TXT", 1, 560)[0]);
    files.push_back(partSet("bad", "BAD.TXT", 1, 560)[0]);
    files.push_back(text("mail.txt", "From DL1XYZ\nSubject: Bake\n\n" + kBeacon[0].text + kBeacon[1].text));
    return files;
}

// What a run said, left and reported.
struct Outcome {
    ShellResult shell;
    std::string screen;  // the terminal's output without its escape codes
    std::vector<std::string> left;
    std::vector<std::string> calls;  // the coder's
    faults::Report report{};
};

std::string withoutEscapes(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < raw.size() && (raw[end] < 0x40 || raw[end] > 0x7e)) ++end;
            i = end;
            continue;
        }
        out += raw[i];
    }
    return out;
}

// A run over a fresh copy of the fixture, FAULT as ZWIRB_FAULT takes it ("" for none).
Outcome runWith(const std::string& fault) {
    Sandbox box;
    for (const FileSpec& f : fixture()) box.put(f);
    RunSetup run;
    // "/a" as well, so that the sets which lay there before the run are decoded too and "/k"
    // deletes parts, a correction and a single-part file.
    run.args = {"/g", "/a", "/k"};
    run.path = ZWIRB_FAULT_STANDIN_DIR;
    run.script = standinWrites("mail.txt", "beacon.p01", kBeacon[0].text) +
                 standinWrites("mail.txt", "beacon.p02", kBeacon[1].text) + "bad.7pl exit 11\n";
    run.program = ZWIRB_FAULTY_EXE;
    const std::string reportFile = box.aux + "/faults";
    run.extraEnv = {std::string(faults::kReportVariable) + "=" + reportFile};
    if (!fault.empty()) run.extraEnv.push_back(std::string(faults::kSelectVariable) + "=" + fault);
    Outcome o;
    o.shell = runInShell(box, run, {}, {});
    o.screen = withoutEscapes(o.shell.result.out);
    o.left = box.names();
    o.calls = box.decoderCalls();
    const std::string bytes = fileContent(reportFile);
    if (bytes.size() == sizeof o.report) std::memcpy(&o.report, bytes.data(), sizeof o.report);
    return o;
}

faults::CallRecord recordOf(const faults::Report& report, const std::string& call) {
    for (std::uint32_t i = 0; i < report.records && i < std::size(report.record); ++i) {
        if (call == report.record[i].name) return report.record[i];
    }
    return faults::CallRecord{};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The last line that is not empty, where it is the fatal error ending's report; else "".
std::string fatalReportOf(const std::string& screen) {
    const std::vector<std::string> lines = linesOf(screen);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->empty()) continue;
        return line->rfind("Runtime error ", 0) == 0 ? *line : "";
    }
    return "";
}

struct FaultRow {
    std::string call;      // as fault_calls.cpp names it
    std::string error;     // as ZWIRB_FAULT takes it
    int number;            // its number
    bool onwards = false;  // every call from the chosen one on fails, not that one alone
    // A fault of the program that these runs show and that is not mended yet: a walk that
    // passes over a file whose look fails, so the file's set is left undecoded without a word.
    // Such runs are listed, not failed; the row fails once none is left, so the mark goes.
    bool knownUntold = false;
    std::string fault(std::uint32_t k) const {
        return call + ":" + std::to_string(k) + ":" + error + (onwards ? ":on" : "");
    }
};
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.fault(0); }

// Everything a run with a fault must keep. CLEAN, the run without one, tells what the fixture
// gives where nothing fails; a set left untold under the row's knownUntold goes into UNTOLD.
void expectSound(const Outcome& o, const Outcome& clean, const FaultRow& row,
                 std::vector<std::string>* untold) {
    const Result& r = o.shell.result;
    ASSERT_FALSE(r.timedOut) << o.screen;
    EXPECT_EQ(o.screen.find("Sanitizer"), std::string::npos) << o.screen;
    EXPECT_EQ(o.screen.find("runtime error:"), std::string::npos) << o.screen;

    // The end: the fatal error ending with the error's number, a coder that cannot be started or
    // found, or the run's own.
    const std::string fatal = fatalReportOf(o.screen);
    if (!fatal.empty()) {
        char head[32];
        std::snprintf(head, sizeof head, "Runtime error %03d at ", r.status);
        EXPECT_EQ(fatal.rfind(head, 0), 0u) << o.screen;
        EXPECT_EQ(r.status, row.number) << o.screen;
    } else if (r.status == 1) {
        EXPECT_NE(o.screen.find("Fehler beim Aufruf von 7PLUS"), std::string::npos) << o.screen;
    } else if (r.status == 201) {
        // A look along PATH that fails finds no coder there.
        EXPECT_NE(o.screen.find("7Plus-Decoder 7plus nicht vorhanden !"), std::string::npos) << o.screen;
    } else if (r.status == 0) {
        EXPECT_NE(o.screen.find("Zwirbelhut-Statistik:"), std::string::npos) << o.screen;
        EXPECT_EQ(o.screen.find("Runtime error"), std::string::npos) << o.screen;
    } else {
        // Only a console that fails for good cannot show the report of its failure.
        EXPECT_TRUE(row.call == "write" && row.onwards && r.status == row.number)
            << "status " << r.status << "\n"
            << o.screen;
    }

    // The terminal as it was found, unless the fault took the very call that gives it back.
    const faults::CallRecord call = recordOf(o.report, row.call);
    if (row.call != "tcsetattr" || call.firstFailed != call.calls) {
        EXPECT_TRUE(sameMode(o.shell.endMode, clean.shell.endMode)) << o.screen;
    }

    // No file deleted whose set was not decoded, none set aside unsaid.
    const bool extracted = has(o.calls, "mail.txt|-x");
    std::set<std::string> known = {"mail.txt"};
    for (const SetOfFiles& set : kSets) {
        known.insert(set.original);
        const bool decoded = has(o.left, set.original);
        for (const std::string& source : set.sources) {
            known.insert(source);
            const bool made = source.rfind("beacon", 0) != 0 || extracted;
            if (made && !decoded) { EXPECT_TRUE(has(o.left, source)) << source << " deleted\n" << o.screen; }
        }
    }
    for (const std::string& name : o.left) {
        if (known.count(name) == 0) {
            EXPECT_NE(o.screen.find(name), std::string::npos) << name << " left unsaid\n" << o.screen;
        }
    }

    // A set that the run without a fault decoded and this one did not is named in a line that
    // run never showed, unless this one ended early.
    if (r.status != 0) return;
    const std::vector<std::string> cleanLines = linesOf(clean.screen);
    for (const SetOfFiles& set : kSets) {
        if (!has(clean.left, set.original) || has(o.left, set.original)) continue;
        bool told = false;
        for (const std::string& line : linesOf(o.screen)) {
            told = told || (!has(cleanLines, line) && line.find(set.base) != std::string::npos);
        }
        if (!told && row.knownUntold) {
            untold->push_back(set.base);
        } else {
            EXPECT_TRUE(told) << set.base << " left undecoded without a word\n" << o.screen;
        }
    }
}

// The runs a row's known fault left untold are shown; a row that is marked and has none fails.
void expectKnownUntold(const FaultRow& row, const std::vector<std::string>& untoldRuns) {
    for (const std::string& run : untoldRuns) std::printf("known fault: %s without a word\n", run.c_str());
    if (row.knownUntold) {
        EXPECT_FALSE(untoldRuns.empty()) << "no set is left untold any more: take knownUntold off the row";
    }
}

class Fault : public testing::TestWithParam<FaultRow> {};

// Every call of the row's kind that the run without a fault makes fails in a run of its own;
// the run after the last one meets no fault.
TEST_P(Fault, EveryCallInTurn) {
    const FaultRow& row = GetParam();
    const Outcome clean = runWith("");
    ASSERT_EQ(clean.shell.result.status, 0) << clean.screen;
    ASSERT_EQ(clean.left, kCleanLeft) << clean.screen;
    // Found in its normal mode, the terminal is left so.
    const tcflag_t normal = ICANON | ECHO | ECHOCTL;
    ASSERT_EQ(clean.shell.endMode.c_lflag & normal, normal);
    const std::uint32_t made = recordOf(clean.report, row.call).calls;
    ASSERT_GT(made, 0u) << row.call
                        << " is never called: the backend makes other calls now; give the row one of them";
    std::vector<std::string> untoldRuns;
    std::uint32_t k = 1;
    for (; k <= made + 1; ++k) {
        SCOPED_TRACE(row.fault(k));
        const Outcome o = runWith(row.fault(k));
        const faults::CallRecord call = recordOf(o.report, row.call);
        if (call.firstFailed == 0) break;
        EXPECT_EQ(call.firstFailed, k);
        std::vector<std::string> untold;
        expectSound(o, clean, row, &untold);
        for (const std::string& base : untold) untoldRuns.push_back(row.fault(k) + " left " + base);
    }
    // The calls before the chosen one are those of the run without a fault: each was reached.
    EXPECT_EQ(k, made + 1);
    expectKnownUntold(row, untoldRuns);
}

// Per call, the errors it meets in use.
const FaultRow kRows[] = {
    {"open", "ENOENT", ENOENT},        // the file went between the listing and the open
    {"open", "EACCES", EACCES},        // the file may not be read
    {"open", "EMFILE", EMFILE, true},  // no descriptor left from then on
    {"read", "EIO", EIO},              // a bad block
    {"read", "EIO", EIO, true},        // the disk gone
    {"close", "EIO", EIO},             // a network file system reporting late
    {"write", "ENOSPC", ENOSPC},       // output or the memory on a full disk
    {"write", "EIO", EIO, true},       // the terminal hung up
    // The looks at names.
    {"lstat", "EIO", EIO},
    {"stat", "EIO", EIO},
    {"fstat", "EIO", EIO},
    {"faccessat", "EACCES", EACCES},          // a file that may not be run or written
    {"getdents64", "EIO", EIO},               // the directory's listing
    {"getdents64", "EIO", EIO, true},         //
    {"renameat2", "EIO", EIO},                // the deletion's private name
    {"unlink", "EACCES", EACCES},             // the deletion refused
    {"unlink", "EIO", EIO},                   //
    {"mkdir", "EACCES", EACCES},              // the memory's folder
    {"getcwd", "ENOENT", ENOENT},             // the directory removed before the start
    {"flock", "ENOLCK", ENOLCK},              // the directory's lock
    {"inotify_init1", "EMFILE", EMFILE},      // no watch to be had
    {"inotify_add_watch", "ENOSPC", ENOSPC},  // the user's watches used up
    {"statfs", "EIO", EIO},                   // the file system's stamp step
    {"pipe2", "EMFILE", EMFILE},              // the coder's start
    {"vfork", "EAGAIN", EAGAIN},              // no process left
    {"execve", "EACCES", EACCES},             //
    {"fsync", "EIO", EIO},                    // the memory written
    {"rename", "EIO", EIO},                   //
    {"tcgetattr", "EIO", EIO},                // the terminal's mode
    {"tcsetattr", "EIO", EIO},                //
};
INSTANTIATE_TEST_SUITE_P(Calls, Fault, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FaultRow>& info) {
                             return info.param.call + "_" + info.param.error +
                                    (info.param.onwards ? "_onwards" : "");
                         });

}  // namespace
}  // namespace e2e
