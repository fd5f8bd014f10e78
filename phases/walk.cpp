// Directory walks and name splitting shared by the phases.

#include "phases/walk.h"

#include <cstring>

#include "platform/platform.h"

void splitName(const char* name, ListingName* parts) {
    const char sep = platform::dirSeparator();
    const char* last = std::strrchr(name, sep);
    const char* rest = last ? last + 1 : name;
    parts->name.assign(name);
    parts->dirPart.assign(name, static_cast<std::size_t>(rest - name));
    const char* dot = std::strchr(rest, '.');
    std::size_t baseLength = dot ? static_cast<std::size_t>(dot - rest) : std::strlen(rest);
    parts->baseName.assign(rest, baseLength);
    parts->extension.assign(dot ? dot : "");
}

bool walkBegin(const Path& dir, const char* wildcard) {
    Path pattern;
    return composePath(&pattern, dir, wildcard) && platform::walkStart(pattern.c_str()) == 0;
}

bool walkNextEntry() {
    char name[16];
    if (!platform::walkNext(name, sizeof name)) return false;
    splitName(name, &runState.listing);
    return true;
}

void walkFinish() { platform::walkEnd(); }
