// The bare listing of the Windows benchmark as a whole process: lists the current directory once
// with FindFirstFileExW, as the walk benchmark's listing does, counts its files and prints the
// count. Beside it zwirb.exe /d is timed from start to end, both under Wine.
#include <windows.h>

#include <cstdio>

int main() {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileExW(L"*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "list_files: cannot list (error %lu)\n", GetLastError());
        return 1;
    }
    int count = 0;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) count++;
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::printf("%d\n", count);
    return 0;
}
