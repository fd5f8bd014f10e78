// The faulty build of zwirb.exe: the real program and its real Win32 backend, linked so that
// every call of the Windows API below reaches the backend through a wrapper here. The backend
// calls the API through the import pointers __imp_NAME; the linker's --wrap (one per FAULTY line
// of this file: the build reads the list from it) points them at the wrappers, which reach the
// system through the import pointers themselves. A wrapper counts its call and either makes it
// fail with the error chosen by ZWIRB_FAULT (see tests/fault_countdown.h), as GetLastError then
// tells, or passes it on unchanged. The program's sources are not touched; a call the backend
// comes to make is added here as one more FAULTY line, under its own name.
// Test code only, never installed.

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "tests/fault_countdown.h"

namespace {

struct NamedError {
    const char* name;
    DWORD number;
};
constexpr NamedError errorNames[] = {
    {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND},
    {"ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND},
    {"ERROR_TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES},
    {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    {"ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY},
    {"ERROR_CRC", ERROR_CRC},
    {"ERROR_WRITE_FAULT", ERROR_WRITE_FAULT},
    {"ERROR_READ_FAULT", ERROR_READ_FAULT},
    {"ERROR_SHARING_VIOLATION", ERROR_SHARING_VIOLATION},
    {"ERROR_DISK_FULL", ERROR_DISK_FULL},
    {"ERROR_IO_DEVICE", ERROR_IO_DEVICE},
};

int errorNumber(const char* text) {
    for (const NamedError& e : errorNames) {
        if (std::strcmp(e.name, text) == 0) return static_cast<int>(e.number);
    }
    return std::atoi(text);
}

// Counts a call; true (the last error set) when it is to fail.
bool fails(faults::Call& call) {
    if (!faults::failing(call)) return false;
    SetLastError(static_cast<DWORD>(faults::countdown.error));
    return true;
}

}  // namespace

// NAME's wrapper: RESULT NAME PARAMS, which gives FAILED when it fails; ARGS passes PARAMS on.
#define FAULTY(name, Result, failed, params, args)                                                      \
    extern "C" Result(WINAPI* __real___imp_##name) params;                                              \
    namespace {                                                                                         \
    faults::Call name##Call{#name, nullptr, false};                                                     \
    Result WINAPI faulty##name params { return fails(name##Call) ? failed : __real___imp_##name args; } \
    }                                                                                                   \
    extern "C" {                                                                                        \
    Result(WINAPI* __wrap___imp_##name) params = faulty##name;                                          \
    }
// The same for a call that closes: the handle is closed all the same, as a failed close leaves it.
#define FAULTY_CLOSE(name)                                          \
    extern "C" BOOL(WINAPI* __real___imp_##name)(HANDLE);           \
    namespace {                                                     \
    faults::Call name##Call{#name, nullptr, false};                 \
    BOOL WINAPI faulty##name(HANDLE handle) {                       \
        if (!fails(name##Call)) return __real___imp_##name(handle); \
        const DWORD error = GetLastError();                         \
        __real___imp_##name(handle);                                \
        SetLastError(error);                                        \
        return FALSE;                                               \
    }                                                               \
    }                                                               \
    extern "C" {                                                    \
    BOOL(WINAPI* __wrap___imp_##name)(HANDLE) = faulty##name;       \
    }

// clang-format off
// Files and directories.
FAULTY(CreateFileW, HANDLE, INVALID_HANDLE_VALUE,
       (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g), (a, b, c, d, e, f, g))
FAULTY(ReadFile, BOOL, FALSE, (HANDLE a, LPVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e))
FAULTY(WriteFile, BOOL, FALSE, (HANDLE a, LPCVOID b, DWORD c, LPDWORD d, LPOVERLAPPED e), (a, b, c, d, e))
FAULTY_CLOSE(CloseHandle)
FAULTY(GetFileAttributesW, DWORD, INVALID_FILE_ATTRIBUTES, (LPCWSTR a), (a))
FAULTY(GetFileType, DWORD, FILE_TYPE_UNKNOWN, (HANDLE a), (a))
FAULTY(GetFileInformationByHandle, BOOL, FALSE, (HANDLE a, LPBY_HANDLE_FILE_INFORMATION b), (a, b))
FAULTY(GetFileInformationByHandleEx, BOOL, FALSE, (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d),
       (a, b, c, d))
FAULTY(SetFileInformationByHandle, BOOL, FALSE, (HANDLE a, FILE_INFO_BY_HANDLE_CLASS b, LPVOID c, DWORD d),
       (a, b, c, d))
FAULTY(FindFirstFileExW, HANDLE, INVALID_HANDLE_VALUE,
       (LPCWSTR a, FINDEX_INFO_LEVELS b, LPVOID c, FINDEX_SEARCH_OPS d, LPVOID e, DWORD f), (a, b, c, d, e, f))
FAULTY(FindNextFileW, BOOL, FALSE, (HANDLE a, LPWIN32_FIND_DATAW b), (a, b))
FAULTY_CLOSE(FindClose)
FAULTY(DeleteFileW, BOOL, FALSE, (LPCWSTR a), (a))
FAULTY(MoveFileExW, BOOL, FALSE, (LPCWSTR a, LPCWSTR b, DWORD c), (a, b, c))
FAULTY(CreateDirectoryW, BOOL, FALSE, (LPCWSTR a, LPSECURITY_ATTRIBUTES b), (a, b))
FAULTY(FlushFileBuffers, BOOL, FALSE, (HANDLE a), (a))
FAULTY(GetShortPathNameW, DWORD, 0, (LPCWSTR a, LPWSTR b, DWORD c), (a, b, c))
FAULTY(GetFullPathNameW, DWORD, 0, (LPCWSTR a, DWORD b, LPWSTR c, LPWSTR* d), (a, b, c, d))
FAULTY(GetCurrentDirectoryW, DWORD, 0, (DWORD a, LPWSTR b), (a, b))
FAULTY(GetVolumePathNameW, BOOL, FALSE, (LPCWSTR a, LPWSTR b, DWORD c), (a, b, c))
FAULTY(GetVolumeInformationW, BOOL, FALSE,
       (LPCWSTR a, LPWSTR b, DWORD c, LPDWORD d, LPDWORD e, LPDWORD f, LPWSTR g, DWORD h), (a, b, c, d, e, f, g, h))
FAULTY(FindFirstChangeNotificationW, HANDLE, INVALID_HANDLE_VALUE, (LPCWSTR a, BOOL b, DWORD c), (a, b, c))
// Programs.
FAULTY(CreateProcessW, BOOL, FALSE,
       (LPCWSTR a, LPWSTR b, LPSECURITY_ATTRIBUTES c, LPSECURITY_ATTRIBUTES d, BOOL e, DWORD f, LPVOID g, LPCWSTR h,
        LPSTARTUPINFOW i, LPPROCESS_INFORMATION j),
       (a, b, c, d, e, f, g, h, i, j))
FAULTY(CreateJobObjectW, HANDLE, nullptr, (LPSECURITY_ATTRIBUTES a, LPCWSTR b), (a, b))
FAULTY(SetInformationJobObject, BOOL, FALSE, (HANDLE a, JOBOBJECTINFOCLASS b, LPVOID c, DWORD d), (a, b, c, d))
FAULTY(AssignProcessToJobObject, BOOL, FALSE, (HANDLE a, HANDLE b), (a, b))
FAULTY(ResumeThread, DWORD, static_cast<DWORD>(-1), (HANDLE a), (a))
FAULTY(WaitForSingleObject, DWORD, WAIT_FAILED, (HANDLE a, DWORD b), (a, b))
FAULTY(GetExitCodeProcess, BOOL, FALSE, (HANDLE a, LPDWORD b), (a, b))
FAULTY(DuplicateHandle, BOOL, FALSE, (HANDLE a, HANDLE b, HANDLE c, LPHANDLE d, DWORD e, BOOL f, DWORD g),
       (a, b, c, d, e, f, g))
FAULTY(CreateEventW, HANDLE, nullptr, (LPSECURITY_ATTRIBUTES a, BOOL b, BOOL c, LPCWSTR d), (a, b, c, d))
// The console.
FAULTY(GetConsoleMode, BOOL, FALSE, (HANDLE a, LPDWORD b), (a, b))
FAULTY(GetConsoleScreenBufferInfo, BOOL, FALSE, (HANDLE a, PCONSOLE_SCREEN_BUFFER_INFO b), (a, b))
FAULTY(SetConsoleTextAttribute, BOOL, FALSE, (HANDLE a, WORD b), (a, b))
FAULTY(WriteConsoleW, BOOL, FALSE, (HANDLE a, const VOID* b, DWORD c, LPDWORD d, LPVOID e), (a, b, c, d, e))
// clang-format on

namespace {

// Before main: the fault asked for, and the report mapped from its file (made afresh).
[[gnu::constructor]] void startFaults() {
    char text[MAX_PATH];
    DWORD length = GetEnvironmentVariableA(faults::kSelectVariable, text, sizeof text);
    if (length > 0 && length < sizeof text) faults::choose(text, errorNumber);
    length = GetEnvironmentVariableA(faults::kReportVariable, text, sizeof text);
    if (length == 0 || length >= sizeof text) return;
    wchar_t path[MAX_PATH];
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, path, MAX_PATH) == 0) return;
    const HANDLE file = __real___imp_CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const HANDLE mapping =
        CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, sizeof(faults::Report), nullptr);
    __real___imp_CloseHandle(file);
    if (mapping == nullptr) return;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(faults::Report));
    __real___imp_CloseHandle(mapping);
    if (view != nullptr) faults::report = static_cast<faults::Report*>(view);
}

}  // namespace
