// Line splitting shared by every backend's text files: bytes in, lines out.
// A line ends at CR LF, CR or LF; code 26 ends the text; a line keeps its first bytes up to the
// receiver's capacity (at most 255) and the rest up to its line end is skipped. No OS calls here.
#pragma once

#include <cstddef>

namespace platform {

// Fills buffer with up to capacity bytes; *got = 0 means the source has ended. 0 or error number.
using RefillFn = int (*)(void* source, unsigned char* buffer, std::size_t capacity, std::size_t* got);

struct LineReader {
    unsigned char data[4096];  // bytes read ahead
    std::size_t pos;           // next unread byte in data
    std::size_t len;           // bytes held in data
    bool sourceEnded;          // the refill reported the end
    bool textEnded;            // code 26 met, or the source ended
};

void lineReaderReset(LineReader* reader);
// True when no further line can be read. 0 or the refill's error number.
int lineReaderAtEnd(LineReader* reader, RefillFn refill, void* source, bool* atEnd);
// Reads one line (line end not included). 0 or the refill's error number.
int lineReaderRead(LineReader* reader, RefillFn refill, void* source, char* line, std::size_t capacity,
                   std::size_t* length);

}  // namespace platform
