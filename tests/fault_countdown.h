// The countdown of the faulty builds of zwirb (tests/e2e/fault_calls.cpp on POSIX,
// tests/win32/fault_calls.cpp on Windows), and what they report. A build is told the call to fail
// by the environment; it counts every call of every kind and keeps the counts in a file it holds
// mapped, so the file has them whatever way the run ends. Test code only, shared by those builds
// and their tests. Nothing here allocates or takes a lock: POSIX calls it between vfork and exec.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace faults {

// "CALL:K:ERROR": the K-th call of CALL fails with ERROR (a name such as EIO or
// ERROR_ACCESS_DENIED, or a number), the calls before and after it work; "CALL:K:ERROR:on":
// every call of CALL from the K-th on fails.
constexpr const char* kSelectVariable = "ZWIRB_FAULT";
// The file the report is kept in; without it nothing is reported.
constexpr const char* kReportVariable = "ZWIRB_FAULT_REPORT";

struct CallRecord {
    char name[32];              // the call as a fault names it ("open", "getdents64", "CreateFileW")
    std::uint32_t calls;        // calls made, the failed ones among them
    std::uint32_t failed;       // calls made to fail
    std::uint32_t firstFailed;  // which call failed first (1 the first); 0 none
};

// One record per call the run made at least once, in the order of their first calls.
struct Report {
    std::uint32_t records;
    CallRecord record[64];
};

// ---- The faulty builds' side ----

// A call that a fault can name, and its record in the report once it has been made.
struct Call {
    const char* name;
    CallRecord* record;
    bool chosen;
};

// The fault asked for: the call, from which of its calls, with which error, once or from then on.
struct Countdown {
    char call[32];
    std::uint32_t from;
    int error;
    bool onwards;
};

inline Report unreported{};  // the counts of a run that keeps no report
inline Report* report = &unreported;
inline Countdown countdown{};

// Takes TEXT as ZWIRB_FAULT has it, the error's name made a number by NUMBER; anything else asks
// for no fault.
inline void choose(const char* text, int (*number)(const char*)) {
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || static_cast<std::size_t>(colon - text) >= sizeof countdown.call) return;
    char rest[64];
    if (std::strlen(colon + 1) >= sizeof rest) return;
    std::strcpy(rest, colon + 1);
    char* error = std::strchr(rest, ':');
    if (error == nullptr) return;
    *error++ = '\0';
    char* onwards = std::strchr(error, ':');
    if (onwards != nullptr) *onwards++ = '\0';
    countdown.from = static_cast<std::uint32_t>(std::strtoul(rest, nullptr, 10));
    countdown.error = number(error);
    countdown.onwards = onwards != nullptr && std::strcmp(onwards, "on") == 0;
    std::memcpy(countdown.call, text, static_cast<std::size_t>(colon - text));
    countdown.call[colon - text] = '\0';
}

inline CallRecord* enrol(Call& call) {
    call.chosen = std::strcmp(call.name, countdown.call) == 0;
    if (report->records >= sizeof report->record / sizeof report->record[0]) {
        static CallRecord overflow;
        return &overflow;
    }
    CallRecord* r = &report->record[report->records++];
    std::strncpy(r->name, call.name, sizeof r->name - 1);
    return r;
}

// Counts a call; true when it is to fail (with countdown.error).
inline bool failing(Call& call) {
    if (call.record == nullptr) call.record = enrol(call);
    CallRecord* r = call.record;
    const std::uint32_t number = ++r->calls;
    if (!call.chosen || number < countdown.from || (number > countdown.from && !countdown.onwards))
        return false;
    if (r->failed++ == 0) r->firstFailed = number;
    return true;
}

}  // namespace faults
