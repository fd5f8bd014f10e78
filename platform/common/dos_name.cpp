// DOS file-name rules; see dos_name.h.

#include "platform/common/dos_name.h"

#include <cstring>

#include "platform/text.h"

namespace platform {

namespace {

// The characters of an 8.3 name: letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~.
struct NameChars {
    bool allowed[256];
    constexpr NameChars() : allowed() {
        for (int c = 'A'; c <= 'Z'; c++) allowed[c] = allowed[c - 'A' + 'a'] = true;
        for (int c = '0'; c <= '9'; c++) allowed[c] = true;
        for (const char* s = "!#$%&'()-@^_`{}~"; *s != '\0'; s++)
            allowed[static_cast<unsigned char>(*s)] = true;
    }
};
constexpr NameChars nameChars;

bool isNameChar(char c) { return nameChars.allowed[static_cast<unsigned char>(c)]; }

// One byte of a real name as an alias keeps it: a usable character in upper case; 0 for a byte
// left out (blank, dot, continuation byte of a UTF-8 character); "_" for any other.
char usable(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (isNameChar(c)) return upper(c);
    if (c == ' ' || c == '.' || (u >= 0x80 && u < 0xC0)) return '\0';
    return '_';
}

// Copies the usable characters of text[0..length) into out, at most room of them; their count.
std::size_t usableRun(const char* text, std::size_t length, char* out, std::size_t room) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < length && n < room; i++) {
        char c = usable(text[i]);
        if (c != '\0') out[n++] = c;
    }
    return n;
}

// Matches one field (base or extension) of an 8.3 name against the field of the pattern, the way
// DOS does: "?" takes one character or none at the end, "*" takes the rest of the field.
bool matchField(const char* pat, std::size_t patLen, const char* field, std::size_t fieldLen) {
    std::size_t i = 0;
    for (; i < patLen; i++) {
        char p = upper(pat[i]);
        if (p == '*') return true;
        if (i >= fieldLen) {
            if (p != '?') return false;
            continue;
        }
        if (p != '?' && p != upper(field[i])) return false;
    }
    return i >= fieldLen;
}

}  // namespace

bool isDosName(const char* name) {
    std::size_t base = 0;
    const char* p = name;
    while (*p != '\0' && *p != '.') {
        if (!isNameChar(*p)) return false;
        base++;
        p++;
    }
    if (base < 1 || base > 8) return false;
    if (*p == '\0') return true;
    p++;
    std::size_t ext = 0;
    while (*p != '\0') {
        if (!isNameChar(*p)) return false;
        ext++;
        p++;
    }
    return ext >= 1 && ext <= 3;
}

void upperName(const char* name, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t i = 0;
    for (; name[i] != '\0' && i + 1 < capacity; i++) out[i] = upper(name[i]);
    out[i] = '\0';
}

bool matchDosPattern(const char* pattern, const char* name) {
    const char* patDot = std::strchr(pattern, '.');
    const char* nameDot = std::strchr(name, '.');
    std::size_t patBase = patDot ? static_cast<std::size_t>(patDot - pattern) : std::strlen(pattern);
    std::size_t nameBase = nameDot ? static_cast<std::size_t>(nameDot - name) : std::strlen(name);
    const char* patExt = patDot ? patDot + 1 : "";
    const char* nameExt = nameDot ? nameDot + 1 : "";
    if (!matchField(pattern, patBase, name, nameBase)) return false;
    return matchField(patExt, std::strlen(patExt), nameExt, std::strlen(nameExt));
}

}  // namespace platform

namespace platform {

std::size_t realBaseLength(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
}

std::uint16_t casePattern(const char* text, std::size_t length) {
    unsigned pattern = 0;
    for (std::size_t i = 0; i < length; i++) {
        pattern = (pattern << 1) | ((text[i] >= 'a' && text[i] <= 'z') ? 1u : 0u);
    }
    return static_cast<std::uint16_t>(pattern);
}

void aliasPrefix(const char* name, char* out) {
    std::size_t n = usableRun(name, realBaseLength(name), out, aliasPrefixCapacity - 1);
    if (n == 0) out[n++] = '_';
    out[n] = '\0';
}

void aliasExtension(const char* name, char* out) {
    out[0] = '\0';
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot[1] == '\0') return;
    const char* ext = dot + 1;
    std::size_t length = std::strlen(ext);
    bool valid = length <= 3;
    for (std::size_t i = 0; valid && i < length; i++) valid = isNameChar(ext[i]);
    if (valid) {
        upperName(ext, out, dosExtensionCapacity);
        return;
    }
    std::size_t n = usableRun(ext, length, out, 2);
    out[n++] = '~';
    out[n] = '\0';
}

bool aliasBase(const char* prefix, std::uint32_t number, char* out) {
    char tail[dosBaseCapacity];
    std::size_t digits = 0;
    char reversed[10];
    do {
        reversed[digits++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    if (digits > 7) return false;
    std::size_t t = 0;
    tail[t++] = '~';
    while (digits > 0) tail[t++] = reversed[--digits];
    std::size_t keep = std::strlen(prefix);
    if (keep > 8 - t) keep = 8 - t;
    std::memcpy(out, prefix, keep);
    std::memcpy(out + keep, tail, t);
    out[keep + t] = '\0';
    return true;
}

}  // namespace platform
