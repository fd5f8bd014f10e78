// Reading the name out of the header line of a file the decoder wrote: the original name of an
// encoded part file, and the target name of a correction file. Reads open without blocking, take
// regular files only, and look no further than headerReadBytes into a file. Nothing here writes
// to the console or ends the run.
#pragma once

#include <cstdint>

#include "base/bounded_string.h"

// How far into a file a header line is looked for: a part or correction file the coder wrote
// holds it on its first lines, a saved mail after its mail headers and some text.
constexpr std::uint64_t headerReadBytes = 65536;

// A name as a header line's field gives it: up to its first blank, at most maxColumns bytes,
// then cut after the third character past its first "." (a name without "." stays whole).
Text cutHeaderName(const char* field, std::size_t fieldLength, std::size_t maxColumns);

// What the encoded-part header line of a file says.
struct PartHeader {
    bool found;                  // the file holds a part header line
    std::uint16_t part;          // its number, 1 for the first part
    std::uint16_t parts;         // the number of parts of its set
    BoundedString<12> original;  // the original's short name (the 12 columns of the field)
    Text longName;               // the original's long name from the line after it, or ""
    bool sized;                  // the line gives the original's length (7 digits after the name)
    std::uint32_t length;        // ... in bytes
};
// What a reader answers: 0 when it read the file (whether the line is in it or not),
// headerNotOpened when the file cannot be opened for a reason of its own (no permission, gone,
// no regular file), else the error number of a failed read or close, or of an open that failed
// for a reason of the machine (no descriptor or memory left, an I/O error); with any answer but 0
// it gives no header and no target.
constexpr int headerNotOpened = -1;
// Reads the first line with "go_7+" in columns 2-6: its part number (columns 9-11), count
// (16-18) and name (from column 20), and a long name from the next line ("/NAME/..."). With
// stamp, the rest of the file is read too, for the original's stamp that a part carries in its
// last line " stop_7+. (NAME.P01/03) [hex]": the low 32 bits of the hex number, a packed DOS date
// and time (the coder's 64-bit builds write undefined digits above them); *stamped is false
// without such a line.
int readPartHeader(const Text& fileName, PartHeader* header, std::uint32_t* stamp = nullptr,
                   bool* stamped = nullptr);
// The name from the first line starting "7PLUS correction:", from column 19 on; "" without one.
// stamp, when given, gets the low 32 bits of the original's stamp in the line's "[hex]" (0
// without one).
int readCorrectionTarget(const Text& fileName, Text* target, std::uint32_t* stamp = nullptr);
// The low 32 bits of the hexadecimal number after the first "[" of the text, up to "]"; false
// when there is no such number.
bool bracketStamp(const char* text, std::size_t length, std::uint32_t* stamp);
