// The parts of a path, by the separators of the system's hasDirectoryPart.

#include "platform/path_parts.h"

#include "platform/platform.h"

namespace platform {

bool isDirSeparator(int c) {
    const char one[2] = {static_cast<char>(c), '\0'};
    return c > 0 && c < 0x80 && hasDirectoryPart(one);
}

}  // namespace platform
