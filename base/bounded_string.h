// BoundedString<N>: a fixed-capacity text of at most N bytes (UTF-8), held in place.
// Assigning or appending past the bound keeps the first bytes and never cuts inside a UTF-8
// sequence. No heap, no exceptions; trivially copyable so it can live in the static run state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

template <std::size_t N>
struct BoundedString {
    static_assert(N >= 1 && N <= 4095, "bounds are 1 to 4095 bytes");
    static constexpr std::size_t capacity = N;

    char data[N + 1];    // the text, always terminated
    std::uint16_t size;  // bytes in use

    constexpr BoundedString() : data{}, size(0) {}
    BoundedString(const char* text) : data{}, size(0) { append(text); }  // NOLINT: texts convert
    template <std::size_t M>
    BoundedString(const BoundedString<M>& other) : data{}, size(0) {
        append(other.c_str(), other.size);
    }

    const char* c_str() const { return data; }
    std::size_t length() const { return size; }
    bool empty() const { return size == 0; }
    char at(std::size_t i) const { return i < size ? data[i] : '\0'; }  // '\0' past the end

    void clear() {
        size = 0;
        data[0] = '\0';
    }
    BoundedString& assign(const char* text) {
        clear();
        return append(text);
    }
    BoundedString& assign(const char* text, std::size_t length) {
        clear();
        return append(text, length);
    }

    BoundedString& append(const char* text) { return append(text, std::strlen(text)); }
    template <std::size_t M>
    BoundedString& append(const BoundedString<M>& other) {
        return append(other.c_str(), other.size);
    }
    BoundedString& append(char c) {
        if (size < N) {
            data[size++] = c;
            data[size] = '\0';
        }
        return *this;
    }
    // Appends what fits; a UTF-8 sequence that would be cut is dropped whole.
    BoundedString& append(const char* text, std::size_t length) {
        std::size_t room = N - size;
        std::size_t take = length < room ? length : room;
        if (take < length) {
            while (take > 0 && platform::continuesUtf8(static_cast<unsigned char>(text[take]))) take--;
        }
        std::memcpy(data + size, text, take);
        size = static_cast<std::uint16_t>(size + take);
        data[size] = '\0';
        return *this;
    }

    // Keeps the first n bytes (fewer when a UTF-8 sequence would be cut).
    void truncate(std::size_t n) {
        if (n >= size) return;
        while (n > 0 && platform::continuesUtf8(static_cast<unsigned char>(data[n]))) n--;
        size = static_cast<std::uint16_t>(n);
        data[size] = '\0';
    }

    bool equals(const char* text) const { return std::strcmp(data, text) == 0; }
    template <std::size_t M>
    bool equals(const BoundedString<M>& other) const {
        return size == other.size && std::memcmp(data, other.data, size) == 0;
    }
};

inline std::size_t pieceLength(const char* text) { return std::strlen(text); }
inline std::size_t pieceLength(char) { return 1; }
template <std::size_t M>
std::size_t pieceLength(const BoundedString<M>& text) {
    return text.length();
}

// A to Z for a to z, as everywhere in the program (platform/text.h).
using platform::upper;

// The columns a UTF-8 text takes on a console: one a character (the program's texts hold no
// wide or combining characters).
inline std::size_t textColumns(const char* text) {
    std::size_t columns = 0;
    for (const char* p = text; *p != '\0'; p++)
        columns += !platform::continuesUtf8(static_cast<unsigned char>(*p));
    return columns;
}

using Text = BoundedString<255>;   // messages, lines read, composed texts
using Path = BoundedString<4095>;  // directories, file names and the decoder's path: never cut

// A number in decimal, with at least the digits given (leading zeros), as messages show it.
inline Text decimalText(std::uint64_t value, int digits = 1) {
    char out[24];
    int n = 0;
    do {
        out[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < digits);
    Text text;
    while (n > 0) text.append(out[--n]);
    return text;
}

// Joins pieces into one text that keeps its first 255 bytes; the receiver cuts it again.
template <typename... Pieces>
Text compose(const Pieces&... pieces) {
    Text t;
    (t.append(pieces), ...);
    return t;
}

// Joins pieces into a path; false when they do not fit whole (a cut path names another file).
template <typename... Pieces>
bool composePath(Path* path, const Pieces&... pieces) {
    path->clear();
    std::size_t total = 0;
    ((total += pieceLength(pieces)), ...);
    if (total > Path::capacity) return false;
    (path->append(pieces), ...);
    return true;
}
