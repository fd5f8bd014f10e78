// Which of the C library's error numbers are the machine's rather than a file's, for the backends
// that report them (POSIX, and the fake, which speaks the same numbers on every system).
#pragma once

#include <cerrno>

namespace platform {

// No descriptor or memory left, or an I/O error of the device.
inline bool errnoOfTheMachine(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EIO;
}

}  // namespace platform
