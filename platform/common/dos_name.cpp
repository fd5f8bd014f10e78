// DOS file-name rules; see dos_name.h.

#include "platform/common/dos_name.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace platform {

namespace {

// The characters of an 8.3 name, a flag for each byte.
constexpr std::array<bool, 256> nameChars = [] {
    std::array<bool, 256> chars{};
    for (char c :
         std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'()-@^_`{}~"))
        chars[static_cast<unsigned char>(c)] = true;
    return chars;
}();
bool isNameChar(char c) { return nameChars[static_cast<unsigned char>(c)]; }

// Copies the usable characters of text[0..length) into out, at most room of them, as an alias
// keeps them: a character of an 8.3 name in upper case; "_" for any other but a blank, a dot or
// a continuation byte of a UTF-8 character, which are left out. Their count.
std::size_t usableRun(const char* text, std::size_t length, char* out, std::size_t room) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < length && n < room; i++) {
        if (isNameChar(text[i])) out[n++] = upper(text[i]);
        else if (text[i] != ' ' && text[i] != '.' && !continuesUtf8(static_cast<unsigned char>(text[i])))
            out[n++] = '_';
    }
    return n;
}

// Matches one field (base or extension) of an 8.3 name against the field of the pattern, the way
// DOS does: "?" takes one character or none at the end, "*" takes the rest of the field.
bool matchField(const char* pat, std::size_t patLen, const char* field, std::size_t fieldLen) {
    std::size_t i = 0;
    for (; i < patLen && pat[i] != '*'; i++) {
        if (pat[i] != '?' && (i >= fieldLen || upper(pat[i]) != upper(field[i]))) return false;
    }
    return i < patLen || i >= fieldLen;
}

}  // namespace

bool isDosName(const char* name) {
    std::size_t base = 0;
    std::size_t ext = 0;
    bool dot = false;
    for (const char* p = name; *p != '\0'; p++) {
        if (*p == '.' && !dot) {
            dot = true;
        } else if (!isNameChar(*p) || ++(dot ? ext : base) > 8) {
            return false;
        }
    }
    return base >= 1 && base <= 8 && (!dot || (ext >= 1 && ext <= 3));
}

void upperName(const char* name, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::size_t i = 0;
    for (; name[i] != '\0' && i + 1 < capacity; i++) out[i] = upper(name[i]);
    out[i] = '\0';
}

bool matchDosPattern(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    const std::size_t patBase = std::strcspn(pattern, ".");
    const std::size_t nameBase = std::strcspn(name, ".");
    const char* patExt = pattern[patBase] == '.' ? pattern + patBase + 1 : "";
    const char* nameExt = name[nameBase] == '.' ? name + nameBase + 1 : "";
    return matchField(pattern, patBase, name, nameBase) &&
           matchField(patExt, std::strlen(patExt), nameExt, std::strlen(nameExt));
}

std::size_t realBaseLength(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
}

void aliasPrefix(const char* name, char* out, std::size_t baseLength) {
    if (baseLength == wholeBase) baseLength = realBaseLength(name);
    std::size_t n = usableRun(name, baseLength, out, aliasPrefixCapacity - 1);
    if (n == 0) out[n++] = '_';
    out[n] = '\0';
}

void aliasExtension(const char* name, char* out) {
    out[0] = '\0';
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot[1] == '\0') return;
    const char* ext = dot + 1;
    const std::size_t length = std::strlen(ext);
    if (length <= 3 && std::all_of(ext, ext + length, isNameChar)) {
        upperName(ext, out, dosExtensionCapacity);
        return;
    }
    std::size_t n = usableRun(ext, length, out, 2);
    out[n++] = '~';
    out[n] = '\0';
}

bool aliasBase(const char* prefix, std::uint32_t number, char* out) {
    char digits[10];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    if (n > 7) return false;
    const std::size_t keep = std::min(std::strlen(prefix), 7 - n);
    std::memcpy(out, prefix, keep);
    out[keep] = '~';
    for (std::size_t i = 0; i < n; i++) out[keep + 1 + i] = digits[n - 1 - i];
    out[keep + 1 + n] = '\0';
    return true;
}

}  // namespace platform
