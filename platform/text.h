// Rules of text that the logic and every backend share: the case of ASCII letters, the only
// folding names and answers need, and the UTF-8 sequences that texts, names and keys are made of.
// Pure functions over bytes and characters; no OS calls and no state here.
#pragma once

#include <cstddef>

namespace platform {

// A to Z for a to z (or the other way); every other byte, key code or character stays as it is.
template <typename C>
constexpr C upper(C c) {
    return c >= 'a' && c <= 'z' ? static_cast<C>(c - 'a' + 'A') : c;
}
template <typename C>
constexpr C lower(C c) {
    return c >= 'A' && c <= 'Z' ? static_cast<C>(c - 'A' + 'a') : c;
}

// The texts are the same but for the case of their ASCII letters.
inline bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (upper(*a) != upper(*b)) return false;
    }
    return *a == *b;
}

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
constexpr int hexValue(int c) {
    return c >= '0' && c <= '9' ? c - '0' : lower(c) >= 'a' && lower(c) <= 'f' ? lower(c) - 'a' + 10 : -1;
}

// Copies text with its ASCII letters in lower case into out (as long as text, its zero included).
inline void lowerCopy(const char* text, char* out) {
    do *out++ = lower(*text);
    while (*text++ != '\0');
}

// A byte that continues a UTF-8 sequence (10xxxxxx): never the start of a character.
constexpr bool continuesUtf8(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that lead begins: 1 for ASCII, 2 to 4 for the lead byte of a
// longer one; 0 for a byte that begins none (a continuation byte, C0, C1, F5 to FF).
constexpr std::size_t utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
}

// The code point of the UTF-8 sequence at bytes (utf8Length(bytes[0]) bytes), or -1 where the
// bytes are no valid UTF-8: a bad lead, a byte that does not continue the sequence, an overlong
// form, a surrogate, a code point past U+10FFFF. Reads no byte past the first that fails.
constexpr long utf8Code(const unsigned char* bytes) {
    const std::size_t length = utf8Length(bytes[0]);
    if (length <= 1) return length == 1 ? bytes[0] : -1;
    long code = bytes[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; i++) {
        if (!continuesUtf8(bytes[i])) return -1;
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    const long least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return -1;
    return code;
}

}  // namespace platform
