// The line splitting behind every text file, fed by a source that gives out its bytes in pieces
// of every size, so each way a line end can fall across a refill is met.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/common/line_reader.h"

namespace {

struct Source {
    std::string bytes;
    std::size_t piece;  // most bytes one refill gives
    std::size_t pos = 0;
    std::size_t failAt = std::string::npos;  // a refill from here on fails with EIO
};

int refillFromSource(void* source, unsigned char* buffer, std::size_t capacity, std::size_t* got) {
    auto* s = static_cast<Source*>(source);
    if (s->pos >= s->failAt) return EIO;
    std::size_t n = std::min({capacity, s->piece, s->bytes.size() - s->pos});
    std::copy_n(s->bytes.data() + s->pos, n, buffer);
    s->pos += n;
    *got = n;
    return 0;
}

// All lines of source as the reader gives them, with at most capacity bytes each.
std::vector<std::string> readAll(Source* source, std::size_t capacity, int* err) {
    platform::LineReader reader;
    platform::lineReaderReset(&reader);
    std::vector<std::string> lines;
    *err = 0;
    for (int guard = 0; guard < 100000; guard++) {
        bool atEnd = false;
        *err = platform::lineReaderAtEnd(&reader, refillFromSource, source, &atEnd);
        if (*err != 0 || atEnd) break;
        std::vector<char> line(capacity + 1, '#');
        std::size_t length = 99999;
        *err = platform::lineReaderRead(&reader, refillFromSource, source, line.data(), capacity, &length);
        if (*err != 0) break;
        lines.emplace_back(line.data(), length);
    }
    return lines;
}

struct LineCase {
    const char* what;
    std::string bytes;
    std::size_t capacity;
    std::vector<std::string> lines;
};

const std::string x300(300, 'x');

const LineCase lineCases[] = {
    {"LF lines", "one\ntwo\n", 255, {"one", "two"}},
    {"CR lines", "one\rtwo\r", 255, {"one", "two"}},
    {"CR LF lines", "one\r\ntwo\r\n", 255, {"one", "two"}},
    {"mixed ends", "a\r\nb\nc\rd", 255, {"a", "b", "c", "d"}},
    {"no end on the last line", "one\ntwo", 255, {"one", "two"}},
    {"empty text", "", 255, {}},
    {"only a line end", "\n", 255, {""}},
    {"empty lines kept", "\r\n\r\n\n\r", 255, {"", "", "", ""}},
    {"LF CR is two ends", "a\n\rb", 255, {"a", "", "b"}},
    {"CR CR LF", "a\r\r\nb", 255, {"a", "", "b"}},
    {"code 26 ends the text", "one\ntw\x1ao\nthree\n", 255, {"one", "tw"}},
    {"code 26 at a line start", "one\n\x1atwo\n", 255, {"one"}},
    {"code 26 first",
     "\x1a"
     "one\n",
     255,
     {}},
    {"code 26 after CR", "one\r\x1a\ntwo", 255, {"one"}},
    {"long line keeps 255 bytes", x300 + "\nnext\n", 255, {std::string(255, 'x'), "next"}},
    {"a bigger receiver still gets 255", x300 + "\n", 400, {std::string(255, 'x')}},
    {"a small receiver gets its capacity", "abcdefgh\nij\n", 3, {"abc", "ij"}},
    {"NUL and high bytes are text", std::string("a\0b\xff\n", 5), 255, {std::string("a\0b\xff", 4)}},
};

TEST(LineReader, SplitsLinesWhateverTheRefillSize) {
    for (const auto& c : lineCases) {
        for (std::size_t piece : {1u, 2u, 3u, 5u, 7u, 4096u}) {
            Source source{c.bytes, piece};
            int err = -1;
            auto lines = readAll(&source, c.capacity, &err);
            EXPECT_EQ(err, 0) << c.what;
            EXPECT_EQ(lines, c.lines) << c.what << ", pieces of " << piece;
        }
    }
}

TEST(LineReader, ReadErrorComesBack) {
    // A failing refill before anything, after a CR (the look for LF), and in a line.
    struct ErrorCase {
        std::string bytes;
        std::size_t failAt;
        std::vector<std::string> linesBefore;
    };
    const ErrorCase errorCases[] = {
        {"one\ntwo\n", 0, {}},
        {"one\r\ntwo\n", 4, {}},
        {"one\ntwo\n", 6, {"one"}},
    };
    for (const auto& c : errorCases) {
        Source source{c.bytes, 1};
        source.failAt = c.failAt;
        int err = 0;
        auto lines = readAll(&source, 255, &err);
        EXPECT_EQ(err, EIO) << c.bytes;
        EXPECT_EQ(lines, c.linesBefore) << c.bytes;
    }
}

}  // namespace
