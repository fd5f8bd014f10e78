// What the program makes of the state its parent started it in: standard descriptors left
// closed are opened on /dev/null before any file of the program's own can take them, so a
// closed input reads as its end. The key probe reports; the job shell starts it so.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

const std::string probe = ZWIRB_KEY_PROBE;
const std::string jobShell = ZWIRB_JOB_SHELL;

struct DescriptorCase {
    const char* what;
    std::vector<std::string> closed;
    std::string report;  // descriptors 0 1 2, the probe's own file, the key read
};

const DescriptorCase descriptorCases[] = {
    {"none closed", {}, "kept kept kept file 3 end\n"},
    {"input closed", {"0"}, "null kept kept file 3 end\n"},
    {"output closed", {"1"}, "kept null kept file 3 end\n"},
    {"error closed", {"2"}, "kept kept null file 3 end\n"},
    {"all closed", {"0", "1", "2"}, "null null null file 3 end\n"},
};

TEST(Startup, ClosedStandardDescriptorsOpenedOnDevNull) {
    for (const auto& c : descriptorCases) {
        zwirb_test::TempDir dir;
        const std::string report = dir.at("report");
        std::vector<std::string> argv = {jobShell};
        for (const auto& fd : c.closed) {
            argv.push_back("-close");
            argv.push_back(fd);
        }
        for (const std::string& w : {std::string("--"), probe, std::string("fds"), report}) argv.push_back(w);
        auto run = zwirb_test::runCaptured(argv, "");
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.what << " " << run.status;
        EXPECT_EQ(zwirb_test::readFile(report), c.report) << c.what;
    }
}

}  // namespace
