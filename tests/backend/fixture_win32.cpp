// The table of backend behaviour on the Win32 backend under Wine: real files in a temporary
// folder, the stand-in 7PLUS.EXE as the program, its ends read from a script. Test code only.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/backend/behaviour.h"
#include "tests/win32/test_support.h"

namespace backend_test {

namespace {

// Runs the behaviour table on real files through the Win32 calls: prepare makes a fresh folder,
// fills it and makes it the current directory, and the functions taking a name work inside it, so
// prepare comes first. The program's exit codes come from a script in a second folder, which
// programEnding creates on first use and which stays in place when prepare replaces current.
std::unique_ptr<win_test::TempDir> current;
std::unique_ptr<win_test::TempDir> scripts;
std::wstring before;

}  // namespace

bool windowsRules() { return true; }

void prepare(const std::vector<Entry>& entries) {
    if (before.empty()) {
        wchar_t cwd[MAX_PATH + 1];
        if (GetCurrentDirectoryW(MAX_PATH + 1, cwd) != 0) before = cwd;
    }
    // Windows does not remove a folder that is a process's current directory, so the process
    // leaves it before the assignment below destroys the old TempDir.
    if (current && !SetCurrentDirectoryW(before.c_str())) ADD_FAILURE() << "back to the folder before";
    current = std::make_unique<win_test::TempDir>();
    for (const Entry& e : entries) {
        const std::wstring path = win_test::wide(current->at(e.name));
        if (e.kind == EntryKind::directory) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << e.name;
            continue;
        }
        win_test::writeFile(current->at(e.name), e.content);
        if (e.kind == EntryKind::hidden) {
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
        }
    }
    ASSERT_TRUE(SetCurrentDirectoryW(win_test::wide(current->path()).c_str()));
}

void writeFile(const std::string& name, const std::string& content) {
    win_test::writeFile(current->at(name), content);
}

void rewriteKeepingStamp(const std::string& name, const std::string& content) {
    HANDLE file = CreateFileW(win_test::wide(current->at(name)).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    FILETIME lastWrite{};
    EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &lastWrite));
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &done, nullptr));
    // OPEN_EXISTING keeps the old length, so the file is cut at the write position: 4 bytes
    // written over 10 would otherwise leave the last 6 standing.
    EXPECT_TRUE(SetEndOfFile(file));
    // Set after the last change to the content, which would move the time again. The null
    // arguments leave creation and access time out of the call.
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &lastWrite));
    CloseHandle(file);
}

bool protect(const std::string& name, bool on) {
    // The call replaces the settable attributes as a whole instead of adding one, so a hidden mark
    // does not survive either direction.
    return SetFileAttributesW(win_test::wide(current->at(name)).c_str(),
                              on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != 0;
}

std::vector<std::string> programEnding(int code) {
    // One script serves every code from 0 to 9, with lines such as "EXIT3 exit 3", so later calls
    // only choose the argument. The environment variable is set in this process and reaches
    // programs that inherit its environment.
    if (!scripts) {
        scripts = std::make_unique<win_test::TempDir>("-script");
        std::string script;
        for (int c = 0; c <= 9; c++)
            script += "EXIT" + std::to_string(c) + " exit " + std::to_string(c) + "\n";
        win_test::writeFile(scripts->at("script.txt"), script);
        SetEnvironmentVariableW(L"ZWIRB_STANDIN_SCRIPT", win_test::wide(scripts->at("script.txt")).c_str());
    }
    return {win_test::besideTest("standin-bin\\7PLUS.EXE"), "EXIT" + std::to_string(code)};
}

std::string missingProgram() { return current->at("missing\\7PLUS.EXE"); }

}  // namespace backend_test
