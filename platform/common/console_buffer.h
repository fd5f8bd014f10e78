// The console's output buffer, one for every system: bytes are held until it is full, a line is
// finished on a terminal, or the logic asks for them, and then handed whole to the backend's writer.
// Where the console takes characters rather than bytes (a Windows console), a UTF-8 character cut
// at the buffer's end waits there for its rest. No OS calls here.
#pragma once

#include <csignal>
#include <cstddef>

namespace platform {

struct ConsoleBuffer {
    int (*write)(const char* bytes, std::size_t length);  // the backend's: all bytes out; 0 or an
                                                          // error number
    bool wholeCharacters;                                 // a cut character waits for its rest
    char bytes[8192];
    // Counted only once the bytes are in place, so an ending signal may write out what it holds.
    volatile std::sig_atomic_t length;
};

// Takes bytes in, handing the buffer out whenever it is full. 0 or the writer's error number.
int bufferTake(ConsoleBuffer* buffer, const char* bytes, std::size_t length);
// Hands out what the buffer holds, but a character that waits for its rest; what the writer
// failed to write is dropped. 0 or the writer's error number.
int bufferFlush(ConsoleBuffer* buffer);

}  // namespace platform
