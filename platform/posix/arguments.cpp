// The words that name files on a program's command line: the real spelling of a listed name,
// and "./" before a bare name that a program would read as an option. No heap, no messages.

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {

int fileArgument(const char* name, char* out, std::size_t capacity) {
    char spelling[posix::nameCapacity];
    const char* real = posix::resolveName(name, spelling);
    if (real == nullptr) real = name;
    const bool guard = real[0] == '-';
    const std::size_t length = std::strlen(real);
    if ((guard ? 2 : 0) + length + 1 > capacity) return ENAMETOOLONG;
    std::size_t at = 0;
    if (guard) {
        out[at++] = '.';
        out[at++] = '/';
    }
    std::memcpy(out + at, real, length + 1);
    return 0;
}

// The Unix coder opens the bytes it is given: every name reaches it.
int decoderArgument(const char* name, bool, char* out, std::size_t capacity) {
    return fileArgument(name, out, capacity);
}

}  // namespace platform
