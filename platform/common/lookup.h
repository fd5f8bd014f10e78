// Turning a bare name into the real file it stands for (lookup.cpp), for the rules of
// platform/common/. Not for the logic, which goes through platform/files.h.
#pragma once

#include <cstddef>

namespace platform {

// Longest real bare name looked up or remembered (UTF-8), the terminating zero included.
constexpr std::size_t lookupCapacity = 1024;

// The file a name stands for. A name with a directory part comes back as it is. A bare 8.3 name
// is a listed (DOS) name: the file listed under it (an alias, or the spelling that holds the
// name, found regardless of case); a spelling with lower-case letters that names a regular file
// is also taken as it is, and a directory or the like is found regardless of case, so its kind
// can be told. Any other bare name is tried exactly, then regardless of case (the first match
// in byte order). Returns name itself or out (lookupCapacity bytes) holding the real spelling;
// null when an 8.3 name names no file (the file listed under it is gone, even if another file
// has that spelling now).
const char* resolveName(const char* name, char* out);

}  // namespace platform
