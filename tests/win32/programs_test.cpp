// Starting programs for real: every word reaches the child whole (as the probe's split and as
// the system's CommandLineToArgvW read it), exit codes become the kinds of end the logic counts,
// failed starts are reported, the child runs in the current directory, and the break key while
// it runs is the child's alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "test_support.h"

namespace {

using win_test::TempDir;
using win_test::wide;

const std::string probe = win_test::besideTest("zwirb_win32_probe.exe");
const std::string standin = win_test::besideTest("standin-bin\\7PLUS.EXE");

// This program's standard output and error go into a file while it lives, so a child started
// with them writes there.
class OutputToFile {
  public:
    explicit OutputToFile(const std::string& path) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        file_ = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        out_ = GetStdHandle(STD_OUTPUT_HANDLE);
        err_ = GetStdHandle(STD_ERROR_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, file_);
        SetStdHandle(STD_ERROR_HANDLE, file_);
    }
    ~OutputToFile() {
        SetStdHandle(STD_OUTPUT_HANDLE, out_);
        SetStdHandle(STD_ERROR_HANDLE, err_);
        CloseHandle(file_);
    }
    OutputToFile(const OutputToFile&) = delete;
    OutputToFile& operator=(const OutputToFile&) = delete;

  private:
    HANDLE file_, out_, err_;
};

struct RunResult {
    int err = -1;
    platform::ProgramResult result{platform::ProgramEnd(-1), -1, true};
    std::string out;
};

RunResult run(const std::string& program, const std::vector<std::string>& words) {
    TempDir files;
    std::vector<const char*> argv;
    argv.push_back(program.c_str());
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    RunResult r;
    {
        OutputToFile redirect(files.at("out"));
        r.err = platform::runProgram(program.c_str(), argv.data(), &r.result);
    }
    r.out = win_test::readFile(files.at("out"));
    return r;
}

const std::vector<std::string> awkwardWords = {
    "FOO.P01", "my mail.txt", "", "a\"b", "C:\\dir with blank\\", "trailing\\", "Grüße.txt", "Ω", "-x",
};

TEST(Programs, EveryWordReachesTheChildWhole) {
    std::vector<std::string> words = {"args"};
    words.insert(words.end(), awkwardWords.begin(), awkwardWords.end());
    RunResult r = run(probe, words);
    ASSERT_EQ(r.err, 0);
    std::string expected;
    for (const std::string& w : words) expected += "[" + w + "]\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.result.kind, 0);
    EXPECT_EQ(r.result.exitCode, 0);
}

// The system's own split of the command line agrees, and the child runs in the current
// directory of the program.
TEST(Programs, SystemSplitAndCurrentDirectory) {
    TempDir dir("-Ωmega");
    const std::string log = dir.at("calls.log");
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_LOG", wide(log).c_str());
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", nullptr);
    RunResult r;
    {
        win_test::InDirectory in(dir.path());
        r = run(standin, awkwardWords);
    }
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_LOG", nullptr);
    ASSERT_EQ(r.err, 0);
    auto escaped = [](const std::string& field) {
        std::string out;
        for (char ch : field) out += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
        return out;
    };
    std::string expected = escaped(dir.path());
    for (const std::string& w : awkwardWords) expected += "\t" + escaped(w);
    EXPECT_EQ(win_test::readFile(log), expected + "\n");
    EXPECT_EQ(r.result.kind, 0);
    EXPECT_EQ(r.result.exitCode, 2);  // the stand-in finds no file FOO.P01 there
}

struct ExitCase {
    const char* code;
    int kind;
    int exitCode;
};

// No exit code is ever cut to its low byte: 256 is no success.
const ExitCase exitCases[] = {
    {"0", 0, 0},          {"7", 0, 7},   {"255", 0, 255},
    {"256", 2, 0},        {"512", 2, 0}, {"0xC000013A", 1, 0},  // ended by the break key
    {"0xC0000005", 2, 0},                                       // a crash
    {"0xFFFFFFFF", 2, 0},
};

TEST(Programs, ExitCodesAsKindsOfEnd) {
    TempDir dir;
    const std::string script = dir.at("script.txt");
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", wide(script).c_str());
    for (const auto& c : exitCases) {
        win_test::writeFile(script, std::string("KEY exit ") + c.code + "\n");
        RunResult r = run(standin, {"KEY"});
        EXPECT_EQ(r.err, 0) << c.code;
        EXPECT_EQ(r.result.kind, c.kind) << c.code;
        EXPECT_EQ(r.result.exitCode, c.exitCode) << c.code;
        EXPECT_FALSE(r.result.unbound) << c.code;
    }
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", nullptr);
}

// The child ends with this program however that ends: a program ended from outside while its
// child runs (TerminateProcess, which it never sees) takes the child with it.
TEST(Programs, TheChildEndsWithTheProgramEnded) {
    win_test::Started program(probe, "probe run \"" + probe + "\" linger");
    ASSERT_TRUE(program.waitForOutput("pid "));
    const win_test::Captured ended = program.finish(0);
    EXPECT_TRUE(ended.timedOut);
    const std::size_t at = ended.out.find("pid ");
    ASSERT_NE(at, std::string::npos) << ended.out;
    const DWORD pid = static_cast<DWORD>(std::stoul(ended.out.substr(at + 4)));
    // Left to itself the child would sleep for 20 s; a process that is gone opens no more.
    HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (child == nullptr) return;
    const DWORD waited = WaitForSingleObject(child, 5000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(child, 99);
    CloseHandle(child);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the child outlived the program";
}

TEST(Programs, FailedStartsAreReported) {
    TempDir dir;
    win_test::writeFile(dir.at("TEXT.EXE"), "not a program\r\n");
    CreateDirectoryW(wide(dir.at("DIR.EXE")).c_str(), nullptr);
    struct StartCase {
        std::string path;
        int err;  // 0: any error code
    };
    const StartCase cases[] = {
        {dir.at("MISSING.EXE"), ERROR_FILE_NOT_FOUND},
        {dir.at("missing\\7PLUS.EXE"), ERROR_PATH_NOT_FOUND},
        {dir.at("TEXT.EXE"), 0},
        {dir.at("DIR.EXE"), 0},
    };
    for (const auto& c : cases) {
        RunResult r = run(c.path, {"FOO.P01"});
        if (c.err != 0) {
            EXPECT_EQ(r.err, c.err) << c.path;
        } else {
            EXPECT_NE(r.err, 0) << c.path;
        }
    }
}

// The stand-in sends the break key to its whole console: this program passes over it while the
// child runs and notes nothing; the child ends by it.
TEST(Programs, BreakKeyWhileTheChildRunsIsTheChilds) {
    platform::platformInit(0, nullptr);
    TempDir dir;
    const std::string script = dir.at("script.txt");
    win_test::writeFile(script, "KEY break\n");
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", wide(script).c_str());
    RunResult r = run(standin, {"KEY"});
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", nullptr);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.result.kind, 1);
    EXPECT_EQ(r.out, "7plus stand-in: KEY\r\n  break\r\n");
    Sleep(200);  // the key reaches this program on a thread of its own, perhaps only now
    EXPECT_FALSE(platform::breakPending());
}

// A child that the break key stopped may still end with 0: the key seen while it ran makes its
// end one by the break key all the same.
TEST(Programs, BreakKeyWhileTheChildRunsCountsWhateverItsCode) {
    platform::platformInit(0, nullptr);
    TempDir dir;
    const std::string script = dir.at("script.txt");
    win_test::writeFile(script, "KEY break0\n");
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", wide(script).c_str());
    RunResult r = run(standin, {"KEY"});
    SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", nullptr);
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.result.kind, 1);
    EXPECT_EQ(r.result.exitCode, 0);
    Sleep(200);
    EXPECT_FALSE(platform::breakPending());
}

}  // namespace

namespace {

// Around the child the program gives the system's error mode found at start back (Wine does not
// pass it on to the child, so that part is checked by hand), and afterwards keeps its own: no
// dialog box for a drive without a disk.
TEST(Programs, OwnErrorModeBackAfterTheChild) {
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    platform::platformInit(0, nullptr);
    const UINT own = GetErrorMode();
    EXPECT_NE(own & SEM_FAILCRITICALERRORS, 0u);
    RunResult r = run(probe, {"errormode"});
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(GetErrorMode(), own);
}

}  // namespace
