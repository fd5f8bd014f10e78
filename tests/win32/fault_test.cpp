// Failing calls of the Windows API under the real Win32 backend, under Wine. The faulty build of
// zwirb.exe (fault_calls.cpp) runs with "/g /a /k" over one small directory: a set of three
// parts with its correction, two single-part files (the coder fails on one), and a mail from
// which the stand-in extracts a set of two. For each row of the table (a call and an error), the
// run is made again for every call of that kind the run makes, that call failing, until the run
// makes no such call any more. Every run must end as the program ends (its report, the fatal
// error ending with the error's number, or the end for a coder that cannot be started or found);
// it must never delete a file whose set was not decoded, nor leave a file under another name
// without saying so, nor leave a set undecoded without naming it. The runs take their output
// through files, as all whole runs here do, so no console of theirs is changed and none is
// checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/fault_countdown.h"

namespace {

using win_test::partText;
using win_test::scriptedPart;
using win_test::TempDir;

const std::string zwirbFaulty = win_test::besideTest(ZWIRB_FAULTY_RELATIVE);
const std::string standinDir = win_test::besideTest("standin-bin");

struct SetOfFiles {
    std::string base;      // as the program's messages name the set
    std::string original;  // what its decode writes
    std::vector<std::string> sources;
};
const std::vector<SetOfFiles> kSets = {
    {"LOGBOOK", "LOGBOOK.DAT", {"logbook.p01", "logbook.p02", "logbook.p03", "logbook.cor"}},
    {"QSL", "QSL.TXT", {"qsl.7pl"}},
    {"BEACON", "BEACON.TXT", {"beacon.p01", "beacon.p02"}},  // extracted from the mail
    {"BAD", "BAD.TXT", {"bad.7pl"}},                         // its decode always fails
};
const std::vector<std::string> kCleanLeft = {"BEACON.TXT", "LOGBOOK.DAT", "QSL.TXT", "bad.7pl", "mail.txt"};

void putFixture(const std::string& work) {
    for (int k = 1; k <= 3; k++) {
        win_test::writeFile(work + "\\logbook.p0" + std::to_string(k), partText("LOGBOOK.DAT", k, 3));
    }
    win_test::writeFile(work + "\\logbook.cor",
                        " go_text. logbook.cor\r\n7PLUS correction: LOGBOOK.DAT 6000 021 [x]\r\n");
    win_test::writeFile(work + "\\qsl.7pl", partText("QSL.TXT", 1, 1));
    win_test::writeFile(work + "\\bad.7pl", partText("BAD.TXT", 1, 1));
    win_test::writeFile(work + "\\mail.txt", "From DL1XYZ\r\nSubject: Bake\r\n\r\n" +
                                                 partText("BEACON.TXT", 1, 2) + partText("BEACON.TXT", 2, 2));
}

// What a run said, left and reported.
struct Outcome {
    win_test::Captured result;
    std::vector<std::string> left;
    bool extracted = false;  // the coder was called on the mail
    faults::Report report{};
};

std::string withoutCr(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') out += text[i];
    }
    return out;
}

// A run over a fresh copy of the fixture, FAULT as ZWIRB_FAULT takes it ("" for none).
Outcome runWith(const std::string& fault) {
    TempDir root;
    const std::string work = root.at("work");
    CreateDirectoryW(win_test::wide(work).c_str(), nullptr);
    putFixture(work);
    // The coder is given a file under its real or its DOS name; the stand-in's keys tell case.
    std::string script = "bad.7pl exit 11\nBAD.7PL exit 11\n";
    for (const char* mail : {"mail.txt", "MAIL.TXT"}) {
        for (int k = 1; k <= 2; k++) {
            script += std::string(mail) + " write beacon.p0" + std::to_string(k) + " " +
                      scriptedPart("BEACON.TXT", k, 2) + "\n";
        }
    }
    win_test::writeFile(root.at("script.txt"), script);
    // German, whatever the user's UI language (Wine's is English).
    win_test::EnvChanges env = {{"PATH", standinDir},
                                {"ZWIRB_STANDIN_LOG", root.at("calls.log")},
                                {"ZWIRB_STANDIN_SCRIPT", root.at("script.txt")},
                                {"LC_ALL", std::nullopt},
                                {"LC_MESSAGES", std::nullopt},
                                {"LANG", std::string("de_DE.UTF-8")},
                                {faults::kReportVariable, root.at("faults")}};
    if (!fault.empty()) env.push_back({faults::kSelectVariable, fault});
    Outcome o;
    // "/a" as well, so that the sets which lay there before the run are decoded too and "/k"
    // deletes parts, a correction and a single-part file.
    o.result = win_test::runCaptured(zwirbFaulty, "zwirb /g /a /k", "", env, work);
    o.result.out = withoutCr(o.result.out);
    o.result.err = withoutCr(o.result.err);
    o.left = win_test::namesIn(work);
    const std::string calls = win_test::readFile(root.at("calls.log"));
    o.extracted = calls.find("\tmail.txt\t-x") != std::string::npos ||
                  calls.find("\tMAIL.TXT\t-x") != std::string::npos;
    const std::string bytes = win_test::readFile(root.at("faults"));
    if (bytes.size() == sizeof o.report) std::memcpy(&o.report, bytes.data(), sizeof o.report);
    return o;
}

faults::CallRecord recordOf(const faults::Report& report, const std::string& call) {
    for (std::uint32_t i = 0; i < report.records && i < std::size(report.record); ++i) {
        if (call == report.record[i].name) return report.record[i];
    }
    return faults::CallRecord{};
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct FaultRow {
    std::string call;      // as fault_calls.cpp names it
    std::string error;     // as ZWIRB_FAULT takes it
    DWORD number;          // its number
    bool onwards = false;  // every call from the chosen one on fails, not that one alone
    // A fault of the program that these runs show and that is not mended yet: a walk that
    // passes over a file whose look fails, so the file's set is left undecoded without a word.
    // Such runs are listed, not failed; the row fails once none is left, so the mark goes.
    bool knownUntold = false;
    bool slow = false;  // some fifty runs or more: only with ZWIRB_TEST_LONG_FAULTS set
    std::string fault(std::uint32_t k) const {
        return call + ":" + std::to_string(k) + ":" + error + (onwards ? ":on" : "");
    }
};
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.fault(0); }

// Everything a run with a fault must keep. CLEAN, the run without one, tells what the fixture
// gives where nothing fails; a set left untold under the row's knownUntold goes into UNTOLD.
void expectSound(const Outcome& o, const Outcome& clean, const FaultRow& row,
                 std::vector<std::string>* untold) {
    const win_test::Captured& r = o.result;
    ASSERT_FALSE(r.timedOut) << r.out;
    const std::string all = r.out + r.err;

    // The end: the fatal error ending with the error's number, a coder that cannot be started or
    // found, or the run's own.
    if (r.err.rfind("Runtime error ", 0) == 0) {
        // Shown in three digits: a larger number shows as 999.
        char line[48];
        std::snprintf(line, sizeof line, "Runtime error %03lu at ",
                      static_cast<unsigned long>(r.code > 999 ? 999 : r.code));
        EXPECT_EQ(r.err.rfind(line, 0), 0u) << all;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << all;
        EXPECT_EQ(r.code, row.number) << all;
    } else if (r.code == 1) {
        EXPECT_NE(r.out.find("Fehler beim Aufruf von 7PLUS"), std::string::npos) << all;
    } else if (r.code == 201) {
        // A look along PATH that fails finds no coder there.
        EXPECT_NE(r.out.find("7Plus-Decoder 7PLUS.EXE nicht vorhanden !"), std::string::npos) << all;
    } else if (r.code == 0) {
        EXPECT_NE(r.out.find("Zwirbelhut-Statistik:"), std::string::npos) << all;
        EXPECT_EQ(r.err, "") << all;
    } else {
        // Only an output that fails for good cannot show the report of its failure.
        EXPECT_TRUE(row.call == "WriteFile" && row.onwards && r.code == row.number)
            << "status " << r.code << "\n"
            << all;
    }

    // No file deleted whose set was not decoded, none set aside unsaid.
    std::set<std::string> known = {"mail.txt"};
    for (const SetOfFiles& set : kSets) {
        known.insert(set.original);
        const bool decoded = has(o.left, set.original);
        for (const std::string& source : set.sources) {
            known.insert(source);
            const bool made = source.rfind("beacon", 0) != 0 || o.extracted;
            if (made && !decoded) { EXPECT_TRUE(has(o.left, source)) << source << " deleted\n" << all; }
        }
    }
    for (const std::string& name : o.left) {
        if (known.count(name) == 0) {
            EXPECT_NE(all.find(name), std::string::npos) << name << " left unsaid\n" << all;
        }
    }

    // A set that the run without a fault decoded and this one did not is named in a line that
    // run never showed, unless this one ended early.
    if (r.code != 0) return;
    const std::vector<std::string> cleanLines = win_test::splitLines(clean.result.out);
    for (const SetOfFiles& set : kSets) {
        if (!has(clean.left, set.original) || has(o.left, set.original)) continue;
        bool told = false;
        for (const std::string& line : win_test::splitLines(r.out)) {
            told = told || (!has(cleanLines, line) && line.find(set.base) != std::string::npos);
        }
        if (!told && row.knownUntold) {
            untold->push_back(set.base);
        } else {
            EXPECT_TRUE(told) << set.base << " left undecoded without a word\n" << all;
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

// Every call of the row's kind fails in a run of its own, until the runs make no such call.
TEST_P(Fault, EveryCallInTurn) {
    const FaultRow& row = GetParam();
    // Under Wine a run takes half a second; the calls made some fifty to a hundred times a run
    // are swept only where asked for.
    if (row.slow && std::getenv("ZWIRB_TEST_LONG_FAULTS") == nullptr) {
        GTEST_SKIP() << "a sweep of a minute under Wine: set ZWIRB_TEST_LONG_FAULTS to run it";
    }
    // Wine fails a process start now and then when many start at once (the run then ends with
    // "Fehler beim Aufruf von 7PLUS"); the run without a fault is the yardstick, so it is taken
    // again where that alone spoiled it.
    Outcome clean = runWith("");
    for (int tries = 1; tries < 3 && clean.result.code != 0 &&
                        clean.result.out.find("Fehler beim Aufruf von 7PLUS") != std::string::npos;
         tries++)
        clean = runWith("");
    ASSERT_EQ(clean.result.code, 0u) << clean.result.out << clean.result.err;
    ASSERT_EQ(clean.left, kCleanLeft) << clean.result.out;
    const std::uint32_t made = recordOf(clean.report, row.call).calls;
    ASSERT_GT(made, 0u) << row.call
                        << " is never called: the backend makes other calls now; give the row one of them";
    // Wine reports a change of the directory a moment late at times, and a walk then lists it
    // again: the count of the listing's calls varies from run to run. So every count up to the one
    // of the run without a fault is tried, and on while the countdown still fires; a run in which
    // it does not is held to the same as every other.
    std::vector<std::string> untoldRuns;
    for (std::uint32_t k = 1;; ++k) {
        SCOPED_TRACE(row.fault(k));
        const Outcome o = runWith(row.fault(k));
        const faults::CallRecord call = recordOf(o.report, row.call);
        if (call.firstFailed == 0 && k > made) break;
        if (call.firstFailed != 0) { EXPECT_EQ(call.firstFailed, k); }
        std::vector<std::string> untold;
        expectSound(o, clean, row, &untold);
        for (const std::string& base : untold) untoldRuns.push_back(row.fault(k) + " left " + base);
    }
    expectKnownUntold(row, untoldRuns);
}

// Per call, an error it meets in use.
const FaultRow kRows[] = {
    // Opens and looks.
    {.call = "CreateFileW", .error = "ERROR_ACCESS_DENIED", .number = ERROR_ACCESS_DENIED, .slow = true},
    {"ReadFile", "ERROR_CRC", ERROR_CRC},                                // a bad sector
    {"WriteFile", "ERROR_DISK_FULL", ERROR_DISK_FULL},                   // output on a full disk
    {"GetFileAttributesW", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},  // the looks by attributes
    // The identities.
    {.call = "GetFileInformationByHandle",
     .error = "ERROR_IO_DEVICE",
     .number = ERROR_IO_DEVICE,
     .slow = true},
    // Listings, and looks at one name.
    {.call = "FindFirstFileExW", .error = "ERROR_ACCESS_DENIED", .number = ERROR_ACCESS_DENIED, .slow = true},
    {.call = "FindNextFileW", .error = "ERROR_IO_DEVICE", .number = ERROR_IO_DEVICE, .slow = true},
    {"SetFileInformationByHandle", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},  // the deletion refused
    {"MoveFileExW", "ERROR_DISK_FULL", ERROR_DISK_FULL},                         // the memory written
    {"FlushFileBuffers", "ERROR_IO_DEVICE", ERROR_IO_DEVICE},                    //
    {"CreateDirectoryW", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},            // the memory's folder
    {"GetCurrentDirectoryW", "ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND},      // the directory gone
    {"FindFirstChangeNotificationW", "ERROR_TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES},  // no watch
    {"CreateProcessW", "ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY},    // the coder's start
    {"AssignProcessToJobObject", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},  //
    {"ResumeThread", "ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},              //
};
INSTANTIATE_TEST_SUITE_P(Calls, Fault, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FaultRow>& info) {
                             return info.param.call + "_" + info.param.error +
                                    (info.param.onwards ? "_onwards" : "");
                         });

}  // namespace
