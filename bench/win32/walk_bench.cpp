// Walks and opens of the Windows backend against the system's own calls, in one process: a
// directory of 6,000 files, half of them with long names, is walked as the program walks it
// (the first walk reading its DOS names, later walks of "*.*" and "*.P01") and listed bare with
// FindFirstFileExW; files are opened by their aliases as the program opens them (textOpen of
// the DOS name) and by their real names with CreateFileW. Two such directories are walked in
// turn, so that every sample's first walk reads its directory's names again.
// Prints one line per sample: first walk, bare listing, later walk "*.*", bare listing, walk
// "*.P01", bare listing, alias opens of the walk's entries, alias opens looked up while a walk is
// open, the same outside a walk, plain opens, plain opens with a look at the file (seconds). bench/run_wine_bench.sh
// makes the two directories (FOLDER\a and FOLDER\b) and the table. Usage: walk_bench FOLDER SAMPLES

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/files.h"
#include "platform/text_files.h"
#include "platform/platform.h"

namespace {

constexpr int fileCount = 6000;  // in each directory, as the script makes them
constexpr int openCount = 400;   // alias opens per sample

double seconds() {
    static LARGE_INTEGER frequency{};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "walk_bench: %s (error %lu)\n", what, GetLastError());
    std::exit(1);
}

// The bare listing: every entry of the current directory, as the system gives it.
int bareListing() {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(L"*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) fail("cannot list");
    int count = 0;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) count++;
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return count;
}

int walk(const char* pattern) {
    if (platform::walkStart(pattern) != 0) fail("cannot start a walk");
    char name[16];
    int count = 0;
    while (platform::walkNext(name, sizeof name)) count++;
    platform::walkEnd();
    return count;
}

// The aliases of the current directory and their real names, from a walk.
char aliases[openCount][16];
wchar_t realNames[openCount][MAX_PATH];

void collectAliases() {
    if (platform::walkStart("*.*") != 0) fail("cannot start a walk");
    char name[16];
    int got = 0;
    while (got < openCount && platform::walkNext(name, sizeof name)) {
        if (std::strchr(name, '~') == nullptr) continue;
        std::strcpy(aliases[got], name);
        char real[MAX_PATH];
        if (platform::fileArgument(name, real, sizeof real) != 0) fail("no real name");
        std::swprintf(realNames[got], MAX_PATH, L"%hs", real);
        got++;
    }
    platform::walkEnd();
    if (got < openCount) fail("too few aliases");
}

double aliasOpen(const char* alias) {
    const double start = seconds();
    platform::TextFile file{};
    if (platform::textOpen(alias, &file) != 0) fail("textOpen failed");
    platform::textClose(&file);
    return seconds() - start;
}

// The aliased files opened as a walk delivers them, as the phases open the walk's entry: only
// the opens are timed.
double aliasOpensInWalk() {
    if (platform::walkStart("*.*") != 0) fail("cannot start a walk");
    char name[16];
    int got = 0;
    double spent = 0;
    while (got < openCount && platform::walkNext(name, sizeof name)) {
        if (std::strchr(name, '~') == nullptr) continue;
        spent += aliasOpen(name);
        got++;
    }
    platform::walkEnd();
    return spent;
}

// The same files looked up by their aliases, not as the walk's entry: while a walk of the
// directory is open (as the decoding phase reads the later parts of a set), or outside a walk.
double aliasOpensLookedUp(bool inWalk) {
    if (inWalk && platform::walkStart("*.*") != 0) fail("cannot start a walk");
    char name[16];
    if (inWalk && !platform::walkNext(name, sizeof name)) fail("an empty walk");
    double spent = 0;
    for (int i = 0; i < openCount; i++) spent += aliasOpen(aliases[i]);
    platform::walkEnd();
    return spent;
}

// Plain opens of the real names; looked: with one look at the open file (its type), the least a
// reader of it asks (under Wine the first use of a handle costs a call to its server).
double plainOpens(bool looked) {
    double spent = 0;
    for (int i = 0; i < openCount; i++) {
        const double start = seconds();
        HANDLE h =
            CreateFileW(realNames[i], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) fail("CreateFileW failed");
        if (looked && GetFileType(h) != FILE_TYPE_DISK) fail("not a file");
        CloseHandle(h);
        spent += seconds() - start;
    }
    return spent;
}

}  // namespace

int main(int argc, char** argv) {
    platform::platformInit(argc, argv);
    if (argc != 3) fail("usage: walk_bench FOLDER SAMPLES");
    const int samples = std::atoi(argv[2]);
    wchar_t top[MAX_PATH];
    wchar_t dirs[2][MAX_PATH];
    wchar_t given[MAX_PATH];
    std::swprintf(given, MAX_PATH, L"%hs", argv[1]);
    if (GetFullPathNameW(given, MAX_PATH, top, nullptr) == 0) fail("no full path");
    for (int d = 0; d < 2; d++) std::swprintf(dirs[d], MAX_PATH, L"%ls\\%c", top, 'a' + d);
    // The first two samples of each directory warm up and are not printed.
    for (int sample = -4; sample < samples; sample++) {
        if (!SetCurrentDirectoryW(dirs[(sample + 4) % 2])) fail("cannot change directory");
        bareListing();
        double t0 = seconds();
        const int first = walk("*.*");
        double t1 = seconds();
        const int listed = bareListing();
        double t2 = seconds();
        const int later = walk("*.*");
        double t3 = seconds();
        bareListing();
        double t4 = seconds();
        const int parts = walk("*.P01");
        double t5 = seconds();
        bareListing();
        double t6 = seconds();
        if (listed != fileCount || first != fileCount || later != fileCount || parts != fileCount / 6) {
            std::fprintf(stderr, "walk_bench: counts %d %d %d %d\n", listed, first, later, parts);
            return 1;
        }
        collectAliases();
        const double inWalk = aliasOpensInWalk();
        const double besideWalk = aliasOpensLookedUp(true);
        const double lookedUp = aliasOpensLookedUp(false);
        const double plain = plainOpens(false);
        const double looked = plainOpens(true);
        if (sample >= 0) {
            std::printf("%.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f\n", t1 - t0, t2 - t1, t3 - t2,
                        t4 - t3, t5 - t4, t6 - t5, inWalk, besideWalk, lookedUp, plain, looked);
        }
    }
    return 0;
}
