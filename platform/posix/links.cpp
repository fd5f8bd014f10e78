// The decoder's spelling of a name on POSIX, and its second names, of which it needs none: the
// name as it stands, and links that are never made. No heap, no exceptions, no messages.

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/platform.h"

namespace platform {

// The Unix coder opens the bytes it is given: every name reaches it.
int decoderSpelling(const char* real, char* out, std::size_t capacity) {
    const std::size_t length = std::strlen(real);
    if (length + 1 > capacity) return ENAMETOOLONG;
    std::memcpy(out, real, length + 1);
    return 0;
}

// So nothing is ever linked for it.
int linkBaseFree(char*, std::size_t) { return ENOTSUP; }
int linkMake(const char*, const char*) { return ENOTSUP; }
int linksRemove(char* stays, std::size_t capacity) {
    if (capacity > 0) stays[0] = '\0';
    return 0;
}
int linksSweep(char* left, std::size_t capacity) { return linksRemove(left, capacity); }

}  // namespace platform
