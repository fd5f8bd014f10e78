// What a faulty build of zwirb (tests/e2e/fault_calls.cpp) is told and what it tells: the call to
// fail, by the environment, and the calls it made, in a file it keeps mapped, so the file holds
// them whatever way the run ends. Test code only; shared by that build and the tests.
#pragma once

#include <cstdint>

namespace faults {

// "CALL:K:ERROR": the K-th call of CALL fails with ERROR (a name such as EIO, or a number), the
// calls before and after it work; "CALL:K:ERROR:on": every call of CALL from the K-th on fails.
constexpr const char* kSelectVariable = "ZWIRB_FAULT";
// The file the report is kept in; without it nothing is reported.
constexpr const char* kReportVariable = "ZWIRB_FAULT_REPORT";

struct CallRecord {
    char name[24];              // the call as a fault names it ("open", "getdents64")
    std::uint32_t calls;        // calls made, the failed ones among them
    std::uint32_t failed;       // calls made to fail
    std::uint32_t firstFailed;  // which call failed first (1 the first); 0 none
};

// One record per call the run made at least once, in the order of their first calls.
struct Report {
    std::uint32_t records;
    CallRecord record[64];
};

}  // namespace faults
