// Header-line readers. The name field runs to the third character after its first "." (or to
// the line's end), or is its first three characters when it holds no ".". Never trimmed.

#include "select/header.h"

#include <cstring>

#include "platform/platform.h"
#include "run/console.h"
#include "run/end.h"
#include "run/translate.h"

namespace {

// Reads lines until one holds the marker at the column, then cuts the name from fieldColumn.
Text readHeaderName(const Text& fileName, const char* marker, std::size_t markerColumn,
                    std::size_t fieldColumn) {
    Text result;
    platform::TextFile file{};
    if (platform::textOpen(fileName.c_str(), &file) != 0) {
        showMessage(fill(tr("Fehler beim Öffnen von %s"), fileName));
        return result;
    }
    const std::size_t markerLength = std::strlen(marker);
    bool found = false;
    while (!found) {
        bool atEnd = false;
        int err = platform::textAtEnd(&file, &atEnd);
        if (err != 0) fatalError(err, "readHeaderName");
        if (atEnd) break;
        Text line;
        std::size_t length = 0;
        err = platform::textReadLine(&file, line.data, line.capacity, &length);
        if (err != 0) fatalError(err, "readHeaderName");
        line.size = static_cast<std::uint16_t>(length);
        line.data[length] = '\0';
        if (length < markerColumn - 1 + markerLength) continue;
        if (std::memcmp(line.data + markerColumn - 1, marker, markerLength) != 0) continue;
        found = true;
        line.dropFront(fieldColumn - 1);
        const void* dot = std::memchr(line.c_str(), '.', line.length());
        std::size_t p = dot ? static_cast<std::size_t>(static_cast<const char*>(dot) - line.c_str()) + 1 : 0;
        result.assign(line.c_str(), p + 3 < line.length() ? p + 3 : line.length());
    }
    int err = platform::textClose(&file);
    if (err != 0) fatalError(err, "readHeaderName");
    return result;
}

}  // namespace

Text readOriginalName(Text fileName) { return readHeaderName(fileName, "go_7+", 2, 20); }

Text readCorrectionTarget(Text fileName) {
    return readHeaderName(fileName, "7PLUS correction:", 1, 19);
}
