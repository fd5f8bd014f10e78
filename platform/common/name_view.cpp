// The DOS names given in a run; see name_view.h. Everything lives in one static table of fixed
// size; memory that only aliased files use is touched only when there are some.
//
// Which spelling comes first is found without storing the 8.3 names: a slot array indexed by the
// hash of a folded key (the folded base; the folded whole name) keeps the smallest case pattern
// (casePattern) met in it and whether it has met more than one. A slot that has met one pattern
// answers exactly; a slot that has met several (two spellings of one key, or two keys sharing a
// slot) sends its keys to a second pass, which keeps each such key exactly in a small table.

#include "platform/common/name_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/common/dos_name.h"

namespace platform {

namespace {

constexpr std::size_t nameBytesRoom = aliasRoom * 256;
constexpr std::size_t indexSlots = std::size_t{1} << 17;      // twice the room, a power of 2
constexpr std::size_t spellingSlots = std::size_t{1} << 20;
constexpr std::size_t suspectSlots = std::size_t{1} << 17;
constexpr std::size_t suspectRoom = suspectSlots / 2;
constexpr std::size_t tildeBits = std::size_t{1} << 20;

// A spelling slot: used, has met several patterns, and the smallest pattern met.
constexpr std::uint16_t slotUsed = 0x8000;
constexpr std::uint16_t slotSeveral = 0x4000;
constexpr std::uint16_t slotPattern = 0x0FFF;

// The two kinds of key whose first spelling keeps the 8.3 form.
constexpr char baseKey = 'B';
constexpr char nameKey = 'N';

struct AliasFile {
    std::uint32_t nameAt;       // its real name in bytes, zero-terminated
    std::uint16_t nameLength;
    std::uint16_t baseLength;   // of the real name's base
    std::uint32_t group;        // the alias base it is listed under
    char ext[dosExtensionCapacity];
    bool tentative;             // noted in the second pass; dropped if it keeps its 8.3 form
};

struct AliasGroup {
    std::uint32_t file;         // a file of the group, whose real base is the group's
    bool own;                   // the real base's own group, not one split off it
    char prefix[aliasPrefixCapacity];
    char base[dosBaseCapacity];  // the alias base
};

// A key met in a slot of several patterns, kept exactly.
struct Suspect {
    char key[dosNameCapacity];
    std::uint8_t length;
    char kind;                  // 0 for a free slot
    std::uint16_t smallest;     // the smallest pattern of the key
};

struct Names {
    AliasFile files[aliasRoom];
    AliasGroup groups[aliasRoom];
    char bytes[nameBytesRoom];
    std::uint32_t byReal[indexSlots];       // file + 1, by real name
    std::uint32_t byDos[indexSlots];        // file + 1, by DOS name
    std::uint32_t byAliasBase[indexSlots];  // group + 1, by alias base
    std::uint32_t byRealBase[indexSlots];   // own group + 1, by real base
    std::uint32_t order[aliasRoom];         // files, then groups, in the order they are numbered
    std::uint16_t spellings[spellingSlots];
    Suspect suspects[suspectSlots];
    unsigned char tilde[tildeBits / 8];     // Bloom filter of 8.3 bases holding a "~"
    std::size_t fileCount;
    std::size_t groupCount;
    std::size_t byteCount;
    std::size_t suspectCount;
    std::size_t room;                       // aliased files allowed, at most aliasRoom
    bool several;                           // a spelling slot has met several patterns
    bool suspectsFull;                      // a suspect key found no room
    bool skipped;                           // a file went unlisted for want of room
    bool settled;
    bool indexed;                           // the index tables may hold entries
    bool suspectsUsed;
};

Names names{};

std::uint64_t hashBytes(char kind, const char* text, std::size_t length) {
    std::uint64_t h = 1469598103934665603ULL;
    h = (h ^ static_cast<unsigned char>(kind)) * 1099511628211ULL;
    for (std::size_t i = 0; i < length; i++) {
        h = (h ^ static_cast<unsigned char>(text[i])) * 1099511628211ULL;
    }
    return h ^ (h >> 29);
}

const char* nameOf(const AliasFile& f) { return names.bytes + f.nameAt; }

void writeDos(const AliasFile& f, char* dos) {
    std::size_t n = std::strlen(names.groups[f.group].base);
    std::memcpy(dos, names.groups[f.group].base, n);
    if (f.ext[0] != '\0') {
        dos[n++] = '.';
        std::size_t e = std::strlen(f.ext);
        std::memcpy(dos + n, f.ext, e);
        n += e;
    }
    dos[n] = '\0';
}

// ---- Index tables: open addressing over indexSlots, entries stored as index + 1 ----

void indexInsert(std::uint32_t* table, std::uint64_t h, std::size_t value) {
    std::size_t at = static_cast<std::size_t>(h) & (indexSlots - 1);
    while (table[at] != 0) at = (at + 1) & (indexSlots - 1);
    table[at] = static_cast<std::uint32_t>(value + 1);
    names.indexed = true;
}

long findReal(const char* real, std::size_t length) {
    std::size_t at = static_cast<std::size_t>(hashBytes('R', real, length)) & (indexSlots - 1);
    for (; names.byReal[at] != 0; at = (at + 1) & (indexSlots - 1)) {
        const AliasFile& f = names.files[names.byReal[at] - 1];
        if (f.nameLength == length && std::memcmp(nameOf(f), real, length) == 0) return names.byReal[at] - 1;
    }
    return -1;
}

long findDos(const char* dos) {
    std::size_t at = static_cast<std::size_t>(hashBytes('D', dos, std::strlen(dos))) & (indexSlots - 1);
    char listed[dosNameCapacity];
    for (; names.byDos[at] != 0; at = (at + 1) & (indexSlots - 1)) {
        writeDos(names.files[names.byDos[at] - 1], listed);
        if (std::strcmp(listed, dos) == 0) return names.byDos[at] - 1;
    }
    return -1;
}

bool aliasBaseTaken(const char* base) {
    std::size_t at = static_cast<std::size_t>(hashBytes('A', base, std::strlen(base))) & (indexSlots - 1);
    for (; names.byAliasBase[at] != 0; at = (at + 1) & (indexSlots - 1)) {
        if (std::strcmp(names.groups[names.byAliasBase[at] - 1].base, base) == 0) return true;
    }
    return false;
}

long findOwnGroup(const char* real, std::size_t baseLength) {
    std::size_t at = static_cast<std::size_t>(hashBytes('G', real, baseLength)) & (indexSlots - 1);
    for (; names.byRealBase[at] != 0; at = (at + 1) & (indexSlots - 1)) {
        const AliasGroup& g = names.groups[names.byRealBase[at] - 1];
        const AliasFile& f = names.files[g.file];
        if (f.baseLength == baseLength && std::memcmp(nameOf(f), real, baseLength) == 0) {
            return names.byRealBase[at] - 1;
        }
    }
    return -1;
}

// ---- The 8.3 bases holding a "~", which no alias may take ----

std::size_t tildeProbe(std::uint64_t h, int i) {
    std::uint64_t h2 = (h >> 32) | 1;
    return static_cast<std::size_t>(h + static_cast<std::uint64_t>(i) * h2) & (tildeBits - 1);
}

void tildeAdd(const char* folded, std::size_t length) {
    std::uint64_t h = hashBytes('T', folded, length);
    for (int i = 0; i < 3; i++) {
        std::size_t b = tildeProbe(h, i);
        names.tilde[b / 8] = static_cast<unsigned char>(names.tilde[b / 8] | (1u << (b % 8)));
    }
}

bool tildeMayHave(const char* base) {
    std::uint64_t h = hashBytes('T', base, std::strlen(base));
    for (int i = 0; i < 3; i++) {
        std::size_t b = tildeProbe(h, i);
        if ((names.tilde[b / 8] & (1u << (b % 8))) == 0) return false;
    }
    return true;
}

// ---- Which spelling comes first ----

std::uint16_t& slotOf(char kind, const char* folded, std::size_t length) {
    return names.spellings[static_cast<std::size_t>(hashBytes(kind, folded, length)) & (spellingSlots - 1)];
}

void noteSpelling(char kind, const char* folded, std::size_t length, std::uint16_t pattern) {
    std::uint16_t& slot = slotOf(kind, folded, length);
    if ((slot & slotUsed) == 0) {
        slot = static_cast<std::uint16_t>(slotUsed | pattern);
        return;
    }
    std::uint16_t smallest = slot & slotPattern;
    if (smallest == pattern) return;
    names.several = true;
    slot = static_cast<std::uint16_t>(slotUsed | slotSeveral | std::min(smallest, pattern));
}

Suspect* findSuspect(char kind, const char* folded, std::size_t length, bool insert) {
    std::size_t at = static_cast<std::size_t>(hashBytes(kind, folded, length)) & (suspectSlots - 1);
    for (;; at = (at + 1) & (suspectSlots - 1)) {
        Suspect& s = names.suspects[at];
        if (s.kind == 0) break;
        if (s.kind == kind && s.length == length && std::memcmp(s.key, folded, length) == 0) return &s;
    }
    if (!insert) return nullptr;
    if (names.suspectCount >= suspectRoom) {
        names.suspectsFull = true;
        return nullptr;
    }
    Suspect& s = names.suspects[at];
    std::memcpy(s.key, folded, length);
    s.length = static_cast<std::uint8_t>(length);
    s.kind = kind;
    s.smallest = slotPattern;
    names.suspectCount++;
    names.suspectsUsed = true;
    return &s;
}

// True when pattern is the first spelling of the key. record: a key that no file had when the
// directory was read is taken by this spelling, so no later spelling of it comes first.
bool firstSpelling(char kind, const char* folded, std::size_t length, std::uint16_t pattern, bool record) {
    std::uint16_t& slot = slotOf(kind, folded, length);
    if ((slot & slotUsed) == 0) {
        if (record) slot = static_cast<std::uint16_t>(slotUsed | pattern);
        return true;
    }
    // One pattern only: it is this key's, or another key's, then this spelling of a key met
    // since the reading may already name a file; it gives way.
    if ((slot & slotSeveral) == 0) return (slot & slotPattern) == pattern;
    if (const Suspect* s = findSuspect(kind, folded, length, false)) return s->smallest == pattern;
    // Without the exact key: the slot's smallest pattern is no larger than the key's, so it
    // decides safely (a spelling that loses may have come first, never the other way round).
    if (names.suspectsFull) return (slot & slotPattern) == pattern;
    if (!record) return true;
    Suspect* taken = findSuspect(kind, folded, length, true);
    if (taken == nullptr) return (slot & slotPattern) == pattern;
    taken->smallest = pattern;
    return true;
}

// Folds a valid 8.3 name into folded (dosNameCapacity bytes); its length and its base's.
void foldName(const char* real, char* folded, std::size_t* length, std::size_t* base) {
    upperName(real, folded, dosNameCapacity);
    *length = std::strlen(folded);
    *base = realBaseLength(folded);
}

bool keepsDosName(const char* real, bool record) {
    char folded[dosNameCapacity];
    std::size_t length = 0, base = 0;
    foldName(real, folded, &length, &base);
    if (!firstSpelling(baseKey, folded, base, casePattern(real, base), record)) return false;
    return base == length || firstSpelling(nameKey, folded, length, casePattern(real, length), record);
}

bool slotHasSeveral(char kind, const char* folded, std::size_t length) {
    return (slotOf(kind, folded, length) & slotSeveral) != 0;
}

// ---- Aliased files and their groups ----

// Stores an aliased file without a group yet; its index, or -1 when there is no room.
long storeFile(const char* real, bool tentative) {
    std::size_t length = std::strlen(real);
    if (names.fileCount >= names.room || names.byteCount + length + 1 > nameBytesRoom) return -1;
    AliasFile& f = names.files[names.fileCount];
    f.nameAt = static_cast<std::uint32_t>(names.byteCount);
    f.nameLength = static_cast<std::uint16_t>(length);
    f.baseLength = static_cast<std::uint16_t>(realBaseLength(real));
    f.group = 0;
    aliasExtension(real, f.ext);
    f.tentative = tentative;
    std::memcpy(names.bytes + names.byteCount, real, length + 1);
    names.byteCount += length + 1;
    return static_cast<long>(names.fileCount++);
}

std::size_t newGroup(std::size_t file, bool own) {
    AliasGroup& g = names.groups[names.groupCount];
    g.file = static_cast<std::uint32_t>(file);
    g.own = own;
    aliasPrefix(nameOf(names.files[file]), g.prefix);
    g.base[0] = '\0';
    return names.groupCount++;
}

// Gives the group the first free number of its prefix from next on; the number given. When the
// numbers of a prefix have run out (seven digits) the group keeps no base and its files are not
// listed.
std::uint32_t numberGroup(std::size_t group, std::uint32_t next) {
    AliasGroup& g = names.groups[group];
    for (; aliasBase(g.prefix, next, g.base); next++) {
        if (tildeMayHave(g.base) || aliasBaseTaken(g.base)) continue;
        indexInsert(names.byAliasBase, hashBytes('A', g.base, std::strlen(g.base)), group);
        return next;
    }
    g.base[0] = '\0';
    return next;
}

// Makes the file found by its real name and, once its group has a base, by its DOS name.
void indexFile(std::size_t file) {
    const AliasFile& f = names.files[file];
    indexInsert(names.byReal, hashBytes('R', nameOf(f), f.nameLength), file);
    if (names.groups[f.group].base[0] == '\0') {
        names.skipped = true;
        return;
    }
    char dos[dosNameCapacity];
    writeDos(f, dos);
    indexInsert(names.byDos, hashBytes('D', dos, std::strlen(dos)), file);
}

int compareBases(const AliasFile& a, const AliasFile& b) {
    std::size_t n = std::min(a.baseLength, b.baseLength);
    int c = std::memcmp(nameOf(a), nameOf(b), n);
    if (c != 0) return c;
    return a.baseLength == b.baseLength ? 0 : (a.baseLength < b.baseLength ? -1 : 1);
}

// A file met since the directory was read, given an alias: its base's own group when the name
// is free there, else a group of its own.
bool giveNewAlias(const char* real, char* dos) {
    long stored = storeFile(real, false);
    if (stored < 0) {
        names.skipped = true;
        return false;
    }
    std::size_t file = static_cast<std::size_t>(stored);
    AliasFile& f = names.files[file];
    long own = findOwnGroup(real, f.baseLength);
    if (own >= 0) {
        f.group = static_cast<std::uint32_t>(own);
        writeDos(f, dos);
        if (findDos(dos) < 0) {
            indexFile(file);
            return true;
        }
    }
    std::size_t group = newGroup(file, own < 0);
    f.group = static_cast<std::uint32_t>(group);
    if (own < 0) indexInsert(names.byRealBase, hashBytes('G', real, f.baseLength), group);
    numberGroup(group, 1);
    indexFile(file);
    if (names.groups[group].base[0] == '\0') return false;
    writeDos(f, dos);
    return true;
}

}  // namespace

void namesReset() {
    if (names.indexed) {
        std::memset(names.byReal, 0, sizeof names.byReal);
        std::memset(names.byDos, 0, sizeof names.byDos);
        std::memset(names.byAliasBase, 0, sizeof names.byAliasBase);
        std::memset(names.byRealBase, 0, sizeof names.byRealBase);
    }
    if (names.suspectsUsed) std::memset(names.suspects, 0, sizeof names.suspects);
    // Cleared whole every time, so the memory a run touches does not grow with the directory.
    std::memset(names.spellings, 0, sizeof names.spellings);
    std::memset(names.tilde, 0, sizeof names.tilde);
    names.fileCount = 0;
    names.groupCount = 0;
    names.byteCount = 0;
    names.suspectCount = 0;
    if (names.room == 0) names.room = aliasRoom;
    names.several = false;
    names.suspectsFull = false;
    names.skipped = false;
    names.settled = false;
    names.indexed = false;
    names.suspectsUsed = false;
}

void namesNote(const char* real) {
    if (!isDosName(real)) {
        if (storeFile(real, false) < 0) names.skipped = true;
        return;
    }
    char folded[dosNameCapacity];
    std::size_t length = 0, base = 0;
    foldName(real, folded, &length, &base);
    noteSpelling(baseKey, folded, base, casePattern(real, base));
    if (base < length) noteSpelling(nameKey, folded, length, casePattern(real, length));
    if (std::memchr(folded, '~', base) != nullptr) tildeAdd(folded, base);
}

bool namesWantSecondPass() { return names.several; }

void namesNoteAgain(const char* real) {
    if (!isDosName(real)) return;
    char folded[dosNameCapacity];
    std::size_t length = 0, base = 0;
    foldName(real, folded, &length, &base);
    bool suspect = false;
    const char kinds[2] = {baseKey, nameKey};
    const std::size_t lengths[2] = {base, length};
    for (int k = 0; k < (base < length ? 2 : 1); k++) {
        if (!slotHasSeveral(kinds[k], folded, lengths[k])) continue;
        suspect = true;
        Suspect* s = findSuspect(kinds[k], folded, lengths[k], true);
        std::uint16_t pattern = casePattern(real, lengths[k]);
        if (s != nullptr && pattern < s->smallest) s->smallest = pattern;
    }
    // Whether it keeps its 8.3 form is known only when every spelling has been met; a file left
    // out here for want of room is given an alias when a walk meets it, if room is left by then.
    if (suspect) storeFile(real, true);
}

void namesSettle() {
    if (names.settled) return;
    // The tentative files that keep their 8.3 form leave the table, their bytes with them.
    std::size_t kept = 0, bytes = 0;
    for (std::size_t i = 0; i < names.fileCount; i++) {
        AliasFile f = names.files[i];
        if (f.tentative && keepsDosName(nameOf(f), false)) continue;
        std::memmove(names.bytes + bytes, names.bytes + f.nameAt, f.nameLength + std::size_t{1});
        f.nameAt = static_cast<std::uint32_t>(bytes);
        f.tentative = false;
        bytes += f.nameLength + std::size_t{1};
        names.files[kept++] = f;
    }
    names.fileCount = kept;
    names.byteCount = bytes;

    // Files by real base, then extension as listed, then real name: the aliased files of one
    // base lie together, and of two that would share a name the earlier in byte order first.
    std::uint32_t* order = names.order;
    for (std::size_t i = 0; i < kept; i++) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order, order + kept, [](std::uint32_t a, std::uint32_t b) {
        const AliasFile& fa = names.files[a];
        const AliasFile& fb = names.files[b];
        int c = compareBases(fa, fb);
        if (c == 0) c = std::strcmp(fa.ext, fb.ext);
        if (c == 0) c = std::strcmp(nameOf(fa), nameOf(fb));
        return c < 0;
    });
    long own = -1;
    for (std::size_t i = 0; i < kept; i++) {
        AliasFile& f = names.files[order[i]];
        const AliasFile* previous = i > 0 ? &names.files[order[i - 1]] : nullptr;
        bool sameBase = previous != nullptr && compareBases(*previous, f) == 0;
        if (!sameBase) {
            own = static_cast<long>(newGroup(order[i], true));
            f.group = static_cast<std::uint32_t>(own);
        } else if (std::strcmp(previous->ext, f.ext) == 0) {
            f.group = static_cast<std::uint32_t>(newGroup(order[i], false));
        } else {
            f.group = static_cast<std::uint32_t>(own);
        }
    }

    // Groups by prefix, each prefix in the order the groups were made (real base, then split).
    for (std::size_t g = 0; g < names.groupCount; g++) order[g] = static_cast<std::uint32_t>(g);
    std::sort(order, order + names.groupCount, [](std::uint32_t a, std::uint32_t b) {
        int c = std::strcmp(names.groups[a].prefix, names.groups[b].prefix);
        return c != 0 ? c < 0 : a < b;
    });
    std::uint32_t next = 1;
    for (std::size_t i = 0; i < names.groupCount; i++) {
        bool samePrefix = i > 0 && std::strcmp(names.groups[order[i - 1]].prefix, names.groups[order[i]].prefix) == 0;
        if (!samePrefix) next = 1;
        next = numberGroup(order[i], next) + 1;
    }
    for (std::size_t g = 0; g < names.groupCount; g++) {
        const AliasGroup& group = names.groups[g];
        if (!group.own) continue;
        indexInsert(names.byRealBase, hashBytes('G', nameOf(names.files[group.file]), names.files[group.file].baseLength), g);
    }
    for (std::size_t i = 0; i < kept; i++) indexFile(i);
    names.settled = true;
}

bool dosNameOf(const char* real, char* dos) {
    std::size_t length = std::strlen(real);
    if (names.fileCount > 0) {
        long file = findReal(real, length);
        if (file >= 0) {
            const AliasFile& f = names.files[file];
            if (names.groups[f.group].base[0] == '\0') return false;
            writeDos(f, dos);
            return true;
        }
    }
    if (isDosName(real) && keepsDosName(real, true)) {
        upperName(real, dos, dosNameCapacity);
        if (names.fileCount == 0 || findDos(dos) < 0) {
            std::size_t base = realBaseLength(dos);
            if (std::memchr(dos, '~', base) != nullptr) tildeAdd(dos, base);
            return true;
        }
    }
    return giveNewAlias(real, dos);
}

const char* aliasedName(const char* name) {
    if (names.fileCount == 0 || std::strlen(name) >= dosNameCapacity) return nullptr;
    char folded[dosNameCapacity];
    upperName(name, folded, sizeof folded);
    long file = findDos(folded);
    return file >= 0 ? nameOf(names.files[file]) : nullptr;
}

bool holdsName(const char* real, const char* dos) {
    char listed[dosNameCapacity];
    return dosNameOf(real, listed) && std::strcmp(listed, dos) == 0;
}

bool namesSkipped() { return names.skipped; }

void namesSetRoom(std::size_t files) { names.room = files == 0 || files > aliasRoom ? aliasRoom : files; }

}  // namespace platform
