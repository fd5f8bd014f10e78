// The parts of a path, by the directory separators of the system (path_parts.cpp): the one rule
// for where a name's directory part ends, for the logic and the platform layer alike.
#pragma once

namespace platform {

// True when the character alone gives a name a directory part: hasDirectoryPart's separators
// ('/' on POSIX; '\\', '/' and ':' on Windows).
bool isDirSeparator(int c);
// Where the last part of a path begins: just after its last directory separator, or at its start
// (a UTF-8 path, or on Windows a UTF-16 one).
template <typename C>
const C* lastPart(const C* path) {
    const C* start = path;
    for (const C* p = path; *p != 0; p++) {
        if (isDirSeparator(*p)) start = p + 1;
    }
    return start;
}

}  // namespace platform
