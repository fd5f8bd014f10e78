// Deleting a file by its name as the program's own look-ups find it, for the tests that change a
// directory between walks: a bare name found regardless of case, a DOS name through the view, the
// deletion counted as this program's change. A file this user may not write is protected, as rm
// (or DEL) has it. 0 or an error number.
#pragma once

#include "platform/files.h"
#include "platform/common/lookup.h"
#include "platform/platform.h"

namespace platform {

inline int fileDelete(const char* name) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    if (real == nullptr) return errorNotFound();
    noteOwnChange();
    return fileRemove(real);
}

}  // namespace platform
