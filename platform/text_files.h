// Text files as the logic reads them: a file's lines (a listed DOS name is turned into its real
// file), up to a bound, and its stamp. Written once over the primitives of platform.h, for every
// system alike (platform/common/text_files.cpp); nothing here calls the system itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// ---- Text files -----------------------------------------------------------------------------
// A line ends at CR LF, CR or LF; code 26 ends the text; a line keeps its first 255 bytes.

struct TextFile {
    int slot;  // the open file's place
};
// Opens without blocking (a FIFO or device never holds the program up) and regular files only:
// another kind gives EINVAL (Windows: ERROR_BAD_FILE_TYPE) and stays unread. 0 or error number;
// opening is never fatal.
int textOpen(const char* name, TextFile* file);
// From now on the file ends after its first bytes (counted from its start); 0 is no bound.
void textLimit(TextFile* file, std::uint64_t bytes);
int textAtEnd(TextFile* file, bool* atEnd);  // 0 or error number (a read may be needed)
int textReadLine(TextFile* file, char* line, std::size_t capacity, std::size_t* length);
int textClose(TextFile* file);                     // 0 or error number
int textStamp(TextFile* file, Moment* lastWrite);  // last-write time at the opening; 0 or error

}  // namespace platform
