// Header-line readers. Every name ends at its first blank, as the coder pads its fields with
// blanks; within that name the cut after the third character past a "." applies. They report
// what went wrong and leave it to their callers what that means for the run.

#include "select/header.h"

#include <cstring>

#include "platform/text_files.h"
#include "platform/text.h"

namespace {

// The three decimal digits of a header line from column (1-based); 0 when they are no number.
std::uint16_t numberAt(const Text& line, std::size_t column) {
    std::uint16_t value = 0;
    for (std::size_t i = column - 1; i < column + 2; i++) {
        const char c = line.at(i);
        if (c < '0' || c > '9') return 0;
        value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
    }
    return value;
}

// A second marker looked for after the first: the last line that holds it, up to the file's end.
struct TailMarker {
    const char* marker;
    std::size_t column;
    Text line;
    bool found;
};

bool holdsMarker(const Text& line, const char* marker, std::size_t column) {
    const std::size_t length = std::strlen(marker);
    return line.length() >= column - 1 + length &&
           std::memcmp(line.c_str() + column - 1, marker, length) == 0;
}

// Reads lines until one holds the marker at the column. The marker line is in *markerLine and
// the line after it (or "") in *next; *found is false when there is none. With a tail, the rest
// of the file is read too, for the tail's marker. Answers as the readers do.
int readMarkerLine(const Text& fileName, const char* marker, std::size_t markerColumn, Text* markerLine,
                   Text* next, bool* found, TailMarker* tail = nullptr) {
    *found = false;
    next->clear();
    platform::TextFile file{};
    // A file refused for itself holds no header; a machine that cannot open it says nothing of it.
    const int openErr = platform::textOpen(fileName.c_str(), &file);
    if (openErr != 0) return platform::errorOfTheMachine(openErr) ? openErr : headerNotOpened;
    platform::textLimit(&file, headerReadBytes);
    Text scratch;
    bool nextRead = false;
    int err = 0;
    for (bool atEnd = false; err == 0;) {
        err = platform::textAtEnd(&file, &atEnd);
        if (err != 0 || atEnd) break;
        Text& line = nextRead ? scratch : *found ? *next : *markerLine;
        std::size_t length = 0;
        err = platform::textReadLine(&file, line.data, line.capacity, &length);
        if (err != 0) break;
        line.size = static_cast<std::uint16_t>(length);
        line.data[length] = '\0';
        if (*found && !nextRead) {
            nextRead = true;
            if (tail == nullptr) break;
            // The part's last line lies at its end, however long the part is.
            platform::textLimit(&file, 0);
        }
        if (tail != nullptr && holdsMarker(line, tail->marker, tail->column)) {
            tail->line = line;
            tail->found = true;
        }
        if (!*found) *found = holdsMarker(line, marker, markerColumn);
    }
    const int closeErr = platform::textClose(&file);
    return err != 0 ? err : closeErr;
}

constexpr std::size_t partNameColumns = 12;
// The original's length: seven digits after the name field and one blank.
constexpr std::size_t lengthColumn = 33;
constexpr std::size_t lengthDigits = 7;

}  // namespace

Text cutHeaderName(const char* field, std::size_t fieldLength, std::size_t maxColumns) {
    std::size_t length = 0;
    while (length < fieldLength && length < maxColumns && field[length] != ' ') length++;
    const void* dot = std::memchr(field, '.', length);
    if (dot != nullptr) {
        const std::size_t afterDot = static_cast<std::size_t>(static_cast<const char*>(dot) - field) + 1;
        if (afterDot + 3 < length) length = afterDot + 3;
    }
    Text name;
    name.assign(field, length);
    return name;
}

int readPartHeader(const Text& fileName, PartHeader* header, std::uint32_t* stamp, bool* stamped) {
    *header = PartHeader{};
    Text line;
    Text next;
    bool found = false;
    TailMarker last{"stop_7+.", 2, Text(), false};
    const int result =
        readMarkerLine(fileName, "go_7+", 2, &line, &next, &found, stamp != nullptr ? &last : nullptr);
    if (stamp != nullptr) {
        *stamp = 0;
        *stamped =
            result == 0 && found && last.found && bracketStamp(last.line.c_str(), last.line.length(), stamp);
    }
    if (result != 0 || !found) return result;
    header->found = true;
    header->part = numberAt(line, 9);
    header->parts = numberAt(line, 16);
    if (line.length() > 19)
        header->original = cutHeaderName(line.c_str() + 19, line.length() - 19, partNameColumns);
    header->sized = line.at(lengthColumn - 2) == ' ';
    for (std::size_t i = lengthColumn - 1; i < lengthColumn - 1 + lengthDigits && header->sized; i++) {
        const char c = line.at(i);
        header->sized = c >= '0' && c <= '9';
        if (header->sized) header->length = header->length * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (!header->sized) header->length = 0;
    // The coder's long name: "/" + name + "/" padding; a name on Linux holds no "/".
    if (next.at(0) == '/') {
        const void* end = std::memchr(next.c_str() + 1, '/', next.length() - 1);
        if (end != nullptr) {
            const std::size_t length =
                static_cast<std::size_t>(static_cast<const char*>(end) - next.c_str()) - 1;
            header->longName.assign(next.c_str() + 1, length);
        }
    }
    return 0;
}

int readCorrectionTarget(const Text& fileName, Text* target, std::uint32_t* stamp) {
    target->clear();
    if (stamp != nullptr) *stamp = 0;
    Text line;
    Text next;
    bool found = false;
    const int result = readMarkerLine(fileName, "7PLUS correction:", 1, &line, &next, &found);
    if (result == 0 && found && line.length() > 18)
        *target = cutHeaderName(line.c_str() + 18, line.length() - 18, Text::capacity);
    if (result == 0 && found && stamp != nullptr) bracketStamp(line.c_str(), line.length(), stamp);
    return result;
}

bool bracketStamp(const char* text, std::size_t length, std::uint32_t* stamp) {
    const void* open = std::memchr(text, '[', length);
    if (open == nullptr) return false;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (const char* p = static_cast<const char*>(open) + 1; p < text + length && platform::hexValue(*p) >= 0;
         p++, digits++) {
        value = (value << 4) | static_cast<std::uint32_t>(platform::hexValue(*p));
    }
    const char* end = static_cast<const char*>(open) + 1 + digits;
    if (digits == 0 || end >= text + length || *end != ']') return false;
    *stamp = value;
    return true;
}
