// DOS file-name rules; see dos_name.h.

#include "platform/common/dos_name.h"

#include <cstring>

namespace platform {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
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
