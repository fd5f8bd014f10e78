// The bare listing of the benchmarks: reads the current directory once with readdir and counts its
// regular files, looking at nothing else, and prints the count. The least a program that lists a
// directory does; find does more (on most disk file systems GNU find sorts a large directory's
// entries by inode number before it looks at them).
#include <cstdio>

#include <dirent.h>

int main() {
    DIR* dir = opendir(".");
    if (dir == nullptr) {
        std::perror("list_dir");
        return 1;
    }
    long files = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_REG) files++;
    }
    closedir(dir);
    std::printf("%ld\n", files);
    return 0;
}
