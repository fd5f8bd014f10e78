// Helpers of the Windows tests; see test_support.h.

#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>

namespace win_test {

namespace {

// Keeps the folder names of several TempDir objects in one process apart; the process id in the
// name does the same between test programs running side by side.
std::atomic<unsigned> tempCounter{0};

// Call it straight after the failing call, since the next Windows call may replace the thread's
// error code.
std::string lastErrorText(const char* what) {
    return std::string(what) + " failed: " + std::to_string(GetLastError());
}

// The TRUE in the security attributes marks the handle as inheritable, without which a child could
// not use it as a standard stream. The wide sharing lets waitForOutput read the file while the
// child still writes it.
HANDLE inheritable(const std::wstring& path, DWORD access, DWORD creation) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                       creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// This program's environment with the changes made, as CreateProcessW takes it.
std::wstring environmentBlock(const EnvChanges& env) {
    std::map<std::wstring, std::wstring> vars;  // ordered regardless of case is not needed here
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) {
        std::wstring entry = p;
        // The search starts at 1 because Windows keeps entries whose name itself begins with "=":
        // "=C:=C:\dir" splits into the name "=C:" and the value "C:\dir".
        std::size_t eq = entry.find(L'=', 1);
        if (eq == std::wstring::npos) continue;
        vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : env) {
        std::wstring key = wide(name);
        // Windows ignores case in variable names but the map does not, so a change to "PATH" must
        // first remove an inherited "Path". A change without a value stops here and so unsets the
        // variable.
        for (auto it = vars.begin(); it != vars.end();) {
            it = CompareStringOrdinal(it->first.c_str(), -1, key.c_str(), -1, TRUE) == CSTR_EQUAL
                     ? vars.erase(it)
                     : std::next(it);
        }
        if (value) vars[key] = wide(*value);
    }
    std::wstring out;
    // Each entry carries its own terminator and one more ends the block: A=1 and B=2 become "A=1",
    // null, "B=2", null, null.
    for (const auto& [name, value] : vars) out += name + L"=" + value + L'\0';
    out += L'\0';
    return out;
}

bool startProcess(const std::string& program, const std::string& commandLine, const EnvChanges& env,
                  const std::string& dir, HANDLE in, HANDLE out, HANDLE err, PROCESS_INFORMATION* info) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    // CreateProcessW may write into its command line, so it gets a buffer of our own and not a
    // constant string.
    std::wstring line = wide(commandLine);
    std::wstring block = environmentBlock(env);
    std::wstring wideDir = wide(dir);
    std::wstring wideProgram = wide(program);
    // Handle inheritance must be on for the three streams to reach the child, and the flag tells
    // Windows that the block holds wide characters. An empty dir leaves the child in the caller's
    // working directory. On success the caller owns both handles in info.
    return CreateProcessW(wideProgram.c_str(), line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, block.data(), dir.empty() ? nullptr : wideDir.c_str(),
                          &si, info) != 0;
}

}  // namespace

// The first call only measures and the second converts. The length is passed explicitly, so no
// terminator is counted and embedded nulls survive; the API refuses a length of zero, hence the
// early return.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Resolves against the folder of the running test program, not the working directory: with
// C:\t\a.exe, "x/y.exe" gives C:\t\x\y.exe.
std::string besideTest(const std::string& relative) {
    wchar_t self[32768];
    DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    std::string path = utf8(std::wstring(self, n));
    path = path.substr(0, path.find_last_of('\\') + 1) + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

TempDir::TempDir(const std::string& tail) {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    path_ = utf8(base) + "zwirb-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(tempCounter++) + tail;
    // Process ids are reused, so a folder left by an earlier run may bear the same name; it goes
    // first so that the test starts with an empty one.
    std::filesystem::remove_all(std::filesystem::path(wide(path_)));
    std::filesystem::create_directories(std::filesystem::path(wide(path_)));
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Write protection would keep a file from going.
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(wide(path_)), ignored)) {
        SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(std::filesystem::path(wide(path_)), ignored);
}

// The working directory belongs to the whole process, so relative paths on every thread change
// until the destructor restores the old one. Nested objects must end in reverse order.
InDirectory::InDirectory(const std::string& dir) {
    wchar_t before[32768];
    DWORD n = GetCurrentDirectoryW(32768, before);
    before_.assign(before, n);
    SetCurrentDirectoryW(wide(dir).c_str());
}

InDirectory::~InDirectory() { SetCurrentDirectoryW(before_.c_str()); }

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(std::filesystem::path(wide(path)), std::ios::binary | std::ios::trunc);
    out << content;
}

// A file that cannot be opened reads as empty, the same as one without content; use exists to tell
// them apart.
std::string readFile(const std::string& path) {
    std::ifstream in(std::filesystem::path(wide(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The directory iterator promises no order, so the names are sorted to compare with a fixed list.
// The order is by bytes: "B" comes before "a".
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(wide(dir)))) {
        names.push_back(utf8(e.path().filename().wstring()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void setWriteTime(const std::string& path, unsigned long long fileTime) {
    HANDLE h = CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // FILETIME holds the 64-bit count in two halves: 0x100000002 becomes low 2 and high 1.
    FILETIME t{static_cast<DWORD>(fileTime & 0xFFFFFFFFu), static_cast<DWORD>(fileTime >> 32)};
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}

Captured runCaptured(const std::string& program, const std::string& commandLine, const std::string& input,
                     const EnvChanges& env, const std::string& dir, DWORD timeoutMs) {
    Started started(program, commandLine, env, input, dir);
    return started.finish(timeoutMs);
}

// Files serve as the streams instead of pipes, so a child with much output never blocks on a full
// pipe, and one that reads past the input meets the end of the file.
Started::Started(const std::string& program, const std::string& commandLine, const EnvChanges& env,
                 const std::string& input, const std::string& dir) {
    writeFile(files_.at("in"), input);
    HANDLE in = inheritable(wide(files_.at("in")), GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritable(wide(files_.at("out")), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(wide(files_.at("err")), GENERIC_WRITE, CREATE_ALWAYS);
    running_ = startProcess(program, commandLine, env, dir, in, out, err, &process_);
    if (!running_) startError_ = lastErrorText("CreateProcessW");
    // The child holds its own inherited copies, so these can be closed whether or not it started.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
}

// Ends a child that finish has not collected. The wait matters because termination is asynchronous
// and the child's files stay open until it is gone.
Started::~Started() {
    if (!running_) return;
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

// Looks every 20 ms through all output so far, so text from before the call counts too. Only the
// sleeps are counted: a timeout of 100 means five looks, and 0 means none.
bool Started::waitForOutput(const std::string& text, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 20) {
        if (readFile(files_.at("out")).find(text) != std::string::npos) return true;
        Sleep(20);
    }
    return false;
}

Captured Started::finish(DWORD timeoutMs) {
    Captured c;
    // A failed start is reported as code 0xFFFFFFFF with the reason in err. A second call to
    // finish lands here too, as the first clears running_.
    if (!running_) {
        c.code = 0xFFFFFFFF;
        c.err = startError_;
        return c;
    }
    if (WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        c.timedOut = true;
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    // The code must be read before the handle is closed; after a timeout it is the 99 given above.
    GetExitCodeProcess(process_.hProcess, &c.code);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    running_ = false;
    c.out = readFile(files_.at("out"));
    c.err = readFile(files_.at("err"));
    return c;
}

// CONOUT$ reaches the console even when standard output is redirected. The handle is opened on the
// first call and kept, a failed one included, so a console must be attached before that.
HANDLE consoleOutput() {
    static HANDLE handle =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    return handle;
}

HANDLE consoleInput() {
    static HANDLE handle =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    return handle;
}

namespace {
// TRUE stops the search for further handlers, so the default one does not end the program; close,
// logoff and shutdown events still pass on.
BOOL WINAPI passOver(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }
}  // namespace

void ignoreBreakKeyHere() { SetConsoleCtrlHandler(passOver, TRUE); }

// A final line end adds no empty line, while empty lines between others stay: "a\r\n\r\nb" gives
// "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string partText(const std::string& original, int number, int count) {
    char header[96];
    std::snprintf(header, sizeof header, " go_7+. %03d of %03d %-12s 0006000 (7PLUS v2.25)\r\n", number,
                  count, original.c_str());
    return std::string(header) + "code line\r\n";
}

std::string scriptedPart(const std::string& original, int number, int count) {
    std::string out;
    for (char c : partText(original, number, count)) {
        if (c != '\r') out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

}  // namespace win_test
