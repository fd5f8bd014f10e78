// Line splitting over a refillable byte buffer; see line_reader.h for the rules.

#include "platform/common/line_reader.h"

namespace platform {

namespace {

constexpr unsigned char endOfText = 26;
constexpr std::size_t lineLimit = 255;

// Makes sure a byte is held unless the source has ended. 0 or error number.
int fill(LineReader* r, RefillFn refill, void* source) {
    if (r->pos < r->len || r->sourceEnded) return 0;
    std::size_t got = 0;
    int err = refill(source, r->data, sizeof r->data, &got);
    // A failed refill leaves pos, len and sourceEnded as they were, so a later call asks the
    // source again.
    if (err != 0) return err;
    r->pos = 0;
    r->len = got;
    if (got == 0) r->sourceEnded = true;
    return 0;
}

}  // namespace

void lineReaderReset(LineReader* reader) {
    // Equal pos and len make the next fill ask the source, so old bytes in data are not read.
    reader->pos = 0;
    reader->len = 0;
    reader->sourceEnded = false;
    reader->textEnded = false;
}

int lineReaderAtEnd(LineReader* r, RefillFn refill, void* source, bool* atEnd) {
    if (!r->textEnded) {
        int err = fill(r, refill, source);
        if (err != 0) return err;
        // Code 26 stays unread; textEnded stops later calls there.
        if (r->pos == r->len || r->data[r->pos] == endOfText) r->textEnded = true;
    }
    *atEnd = r->textEnded;
    return 0;
}

int lineReaderRead(LineReader* r, RefillFn refill, void* source, char* line, std::size_t capacity,
                   std::size_t* length) {
    std::size_t keep = capacity < lineLimit ? capacity : lineLimit;
    std::size_t n = 0;
    *length = 0;
    while (!r->textEnded) {
        int err = fill(r, refill, source);
        if (err != 0) return err;
        // A last line without a line end is still returned; length 0 alone may also mean an empty
        // line.
        if (r->pos == r->len) {
            r->textEnded = true;
            break;
        }
        unsigned char c = r->data[r->pos];
        if (c == endOfText) {
            r->textEnded = true;
            break;
        }
        r->pos++;
        if (c == '\n') break;
        if (c == '\r') {
            // The CR may be the last byte held; without this fill, a CR LF split across two
            // refills would yield an extra empty line.
            err = fill(r, refill, source);
            if (err != 0) return err;
            if (r->pos < r->len && r->data[r->pos] == '\n') r->pos++;
            break;
        }
        // With capacity 3, "abcde" gives "abc" and length 3; no terminating zero is added.
        if (n < keep) line[n++] = static_cast<char>(c);
    }
    *length = n;
    return 0;
}

}  // namespace platform
