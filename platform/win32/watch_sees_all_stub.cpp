// Whether the watch sees every change of the working directory: on a local fixed volume. A
// stand-in until the directory layer gives its own.

#include <windows.h>

#include "platform/platform.h"

namespace platform {

bool watchSeesAll() { return GetDriveTypeW(nullptr) == DRIVE_FIXED; }

}  // namespace platform
