// The DOS names given in a run; see name_view.h. Everything lives in one static table of fixed
// size; memory that only aliased files use is touched only when there are some.
//
// Which spelling comes first is found without storing the 8.3 names: a table of buckets indexed
// by the hash of the folded base keeps, per key (the folded base; the folded whole name), told
// apart by a fingerprint of the hash, the smallest case pattern (casePattern) met and whether it
// has met more than one. Keys that find no room in their bucket share its spill for their kind
// (the names of a directory mostly follow one scheme, so a spill mostly meets one pattern). A key
// alone answers exactly; a key (or spill) that has met several patterns sends its keys to a second
// pass, which keeps each such key exactly in a small table (and in a Bloom filter, so that the
// files of other keys need no look in a walk). A fingerprint shared by two keys only makes them
// look like one key of several spellings: it costs the second pass, never a wrong answer.

#include "platform/common/name_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/common/dos_name.h"

namespace platform {

namespace {

constexpr std::size_t nameBytesRoom = aliasRoom * 256;
static_assert(aliasRoom <= 65536, "groups are sorted with their number in 16 bits");
constexpr std::size_t indexRoom = std::size_t{1} << 17;       // twice the room, a power of 2
constexpr std::size_t indexLeast = std::size_t{1} << 10;
constexpr std::size_t spellingBuckets = std::size_t{1} << 14;
constexpr std::size_t suspectBits = std::size_t{1} << 19;
constexpr std::size_t suspectSlots = std::size_t{1} << 17;
constexpr std::size_t suspectRoom = suspectSlots / 2;
constexpr std::size_t tildeBits = std::size_t{1} << 17;

// The state of a key, or of a spill: used, has met several patterns, the smallest pattern met.
constexpr std::uint16_t slotUsed = 0x8000;
constexpr std::uint16_t slotSeveral = 0x4000;
constexpr std::uint16_t slotPattern = 0x0FFF;

// A key in a bucket: its state in the high and low bits, its kind and fingerprint between.
constexpr std::uint32_t keyUsed = 0x80000000u;
constexpr std::uint32_t keySeveral = 0x40000000u;
constexpr unsigned fingerprintShift = 12;
constexpr std::uint32_t fingerprintMask = 0x3FFFFu;  // the kind in its highest bit

// A bucket is chosen by the folded base, so both keys of a file lie in one bucket (two cache
// lines), room for some fifteen files where six are the mean with 100,000 files.
struct SpellingBucket {
    std::uint32_t keys[31];   // filled in order, never emptied
    std::uint16_t spills[2];  // per kind of key, the keys that found no room, as one
};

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

// Something to sort: a key that decides most comparisons alone, and what it stands for.
struct SortKey {
    std::uint64_t head;
    std::uint32_t item;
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
    // Open addressing over the first indexSlots entries, file or group + 1 in each.
    std::uint32_t byReal[indexRoom];        // files by real name
    std::uint32_t byDos[indexRoom];         // files by DOS name, made when first needed
    std::uint32_t byAliasBase[indexRoom];   // groups by alias base
    std::uint32_t byRealBase[indexRoom];    // own groups by real base, made when first needed
    SortKey order[aliasRoom];
    SpellingBucket spellings[spellingBuckets];
    Suspect suspects[suspectSlots];
    unsigned char suspectFilter[suspectBits / 8];  // Bloom filter of the suspects' keys
    unsigned char tilde[tildeBits / 8];     // Bloom filter of 8.3 bases holding a "~"
    std::size_t fileCount;
    std::size_t groupCount;
    std::size_t byteCount;
    std::size_t suspectCount;
    std::size_t room;                       // aliased files allowed, at most aliasRoom
    bool foldBases;                         // spellings of one base are one base (namesFoldBases)
    bool several;                           // a spelling slot has met several patterns
    bool suspectsFull;                      // a suspect key found no room
    bool skipped;                           // a file went unlisted for want of room
    std::size_t tildeCount;                 // 8.3 bases with a "~" noted
    std::size_t indexSlots;                 // the part of the index tables in use, a power of 2
    bool settled;
    bool baseIndexed;                       // byRealBase holds every own group
    bool dosIndexed;                        // byDos holds every file with a base
    bool suspectsUsed;
    bool spellingsUsed;                     // the spelling table has been used since it was zero
};

Names names{};

// A hash of the kind and the text, eight bytes at a time; every bit of it depends on every byte.
std::uint64_t hashBytes(char kind, const char* text, std::size_t length) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = (static_cast<std::uint64_t>(static_cast<unsigned char>(kind)) << 56) ^ (length * k);
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, text + at, 8);
        h = (h ^ chunk) * k;
        h ^= h >> 32;
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, text + at, length - at);
    h = (h ^ rest) * k;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 32);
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

// ---- Index tables ----

std::size_t slotAt(std::uint64_t h) { return static_cast<std::size_t>(h) & (names.indexSlots - 1); }
std::size_t nextSlot(std::size_t at) { return (at + 1) & (names.indexSlots - 1); }

void indexInsert(std::uint32_t* table, std::uint64_t h, std::size_t value) {
    std::size_t at = slotAt(h);
    while (table[at] != 0) at = nextSlot(at);
    table[at] = static_cast<std::uint32_t>(value + 1);
}

long findReal(const char* real, std::size_t length) {
    for (std::size_t at = slotAt(hashBytes('R', real, length)); names.byReal[at] != 0; at = nextSlot(at)) {
        const AliasFile& f = names.files[names.byReal[at] - 1];
        if (f.nameLength == length && std::memcmp(nameOf(f), real, length) == 0) return names.byReal[at] - 1;
    }
    return -1;
}

void indexDos(std::size_t file);

void ensureDosIndex() {
    if (names.dosIndexed) return;
    names.dosIndexed = true;
    for (std::size_t i = 0; i < names.fileCount; i++) indexDos(i);
}

long findDos(const char* dos) {
    ensureDosIndex();
    char listed[dosNameCapacity];
    for (std::size_t at = slotAt(hashBytes('D', dos, std::strlen(dos))); names.byDos[at] != 0; at = nextSlot(at)) {
        writeDos(names.files[names.byDos[at] - 1], listed);
        if (std::strcmp(listed, dos) == 0) return names.byDos[at] - 1;
    }
    return -1;
}

// Gives the group its base unless another group has it already; false then.
bool claimAliasBase(std::size_t group) {
    const char* base = names.groups[group].base;
    std::size_t at = slotAt(hashBytes('A', base, std::strlen(base)));
    for (; names.byAliasBase[at] != 0; at = nextSlot(at)) {
        if (std::strcmp(names.groups[names.byAliasBase[at] - 1].base, base) == 0) return false;
    }
    names.byAliasBase[at] = static_cast<std::uint32_t>(group + 1);
    return true;
}

void indexOwnGroup(std::size_t group) {
    const AliasFile& f = names.files[names.groups[group].file];
    indexInsert(names.byRealBase, hashBytes('G', nameOf(f), f.baseLength), group);
}

long findOwnGroup(const char* real, std::size_t baseLength) {
    if (!names.baseIndexed) {
        for (std::size_t g = 0; g < names.groupCount; g++) {
            if (names.groups[g].own) indexOwnGroup(g);
        }
        names.baseIndexed = true;
    }
    for (std::size_t at = slotAt(hashBytes('G', real, baseLength)); names.byRealBase[at] != 0; at = nextSlot(at)) {
        const AliasGroup& g = names.groups[names.byRealBase[at] - 1];
        const AliasFile& f = names.files[g.file];
        if (f.baseLength == baseLength && std::memcmp(nameOf(f), real, baseLength) == 0) {
            return names.byRealBase[at] - 1;
        }
    }
    return -1;
}

void clearIndices() {
    std::size_t bytes = names.indexSlots * sizeof names.byReal[0];
    std::memset(names.byReal, 0, bytes);
    std::memset(names.byDos, 0, bytes);
    std::memset(names.byAliasBase, 0, bytes);
    std::memset(names.byRealBase, 0, bytes);
}

// ---- The 8.3 bases holding a "~", which no alias may take ----

std::size_t tildeProbe(std::uint64_t h, int i) {
    std::uint64_t h2 = (h >> 32) | 1;
    return static_cast<std::size_t>(h + static_cast<std::uint64_t>(i) * h2) & (tildeBits - 1);
}

void tildeAdd(const char* folded, std::size_t length) {
    names.tildeCount++;
    std::uint64_t h = hashBytes('T', folded, length);
    for (int i = 0; i < 3; i++) {
        std::size_t b = tildeProbe(h, i);
        names.tilde[b / 8] = static_cast<unsigned char>(names.tilde[b / 8] | (1u << (b % 8)));
    }
}

bool tildeMayHave(const char* base) {
    if (names.tildeCount == 0) return false;
    std::uint64_t h = hashBytes('T', base, std::strlen(base));
    for (int i = 0; i < 3; i++) {
        std::size_t b = tildeProbe(h, i);
        if ((names.tilde[b / 8] & (1u << (b % 8))) == 0) return false;
    }
    return true;
}

// ---- Which spelling comes first ----

// Where a key's state is kept: its own entry, a free entry when the key has not been met (its
// state reads as unused), or the spill when the bucket's entries hold other keys.
struct Place {
    std::uint32_t* key;
    std::uint16_t* spill;
    std::uint32_t fingerprint;
};

Place placeOf(char kind, const char* folded, std::size_t length, std::size_t baseLength) {
    std::uint64_t bucketHash = hashBytes(baseKey, folded, baseLength);
    std::uint64_t h = kind == baseKey ? bucketHash : hashBytes(kind, folded, length);
    SpellingBucket& bucket = names.spellings[static_cast<std::size_t>(bucketHash) & (spellingBuckets - 1)];
    std::uint32_t fingerprint = (static_cast<std::uint32_t>(h >> 40) & (fingerprintMask >> 1)) |
                                (kind == baseKey ? 0 : (fingerprintMask + 1) >> 1);
    for (std::uint32_t& key : bucket.keys) {
        if ((key & keyUsed) == 0 || ((key >> fingerprintShift) & fingerprintMask) == fingerprint) {
            return Place{&key, nullptr, fingerprint};
        }
    }
    return Place{nullptr, &bucket.spills[kind == baseKey ? 0 : 1], fingerprint};
}

std::uint16_t stateOf(const Place& p) {
    if (p.spill != nullptr) return *p.spill;
    std::uint32_t key = *p.key;
    return static_cast<std::uint16_t>(((key & keyUsed) != 0 ? slotUsed : 0) |
                                      ((key & keySeveral) != 0 ? slotSeveral : 0) | (key & slotPattern));
}

void setState(const Place& p, std::uint16_t state) {
    if (p.spill != nullptr) {
        *p.spill = state;
        return;
    }
    *p.key = ((state & slotUsed) != 0 ? keyUsed : 0) | ((state & slotSeveral) != 0 ? keySeveral : 0) |
             (p.fingerprint << fingerprintShift) | (state & slotPattern);
}

void noteSpelling(char kind, const char* folded, std::size_t length, std::size_t baseLength,
                  std::uint16_t pattern) {
    Place place = placeOf(kind, folded, length, baseLength);
    std::uint16_t state = stateOf(place);
    if ((state & slotUsed) == 0) {
        setState(place, static_cast<std::uint16_t>(slotUsed | pattern));
        return;
    }
    std::uint16_t smallest = state & slotPattern;
    if (smallest == pattern) return;
    names.several = true;
    setState(place, static_cast<std::uint16_t>(slotUsed | slotSeveral | std::min(smallest, pattern)));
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
    std::uint64_t h = hashBytes(kind, folded, length);
    for (int i = 0; i < 2; i++) {
        std::size_t b = static_cast<std::size_t>(h >> (i * 32)) & (suspectBits - 1);
        names.suspectFilter[b / 8] = static_cast<unsigned char>(names.suspectFilter[b / 8] | (1u << (b % 8)));
    }
    return &s;
}

// False when the key is certainly no suspect.
bool maySuspect(char kind, const char* folded, std::size_t length) {
    std::uint64_t h = hashBytes(kind, folded, length);
    for (int i = 0; i < 2; i++) {
        std::size_t b = static_cast<std::size_t>(h >> (i * 32)) & (suspectBits - 1);
        if ((names.suspectFilter[b / 8] & (1u << (b % 8))) == 0) return false;
    }
    return true;
}

// True when pattern is the first spelling of the key. record: a key that no file had when the
// directory was read is taken by this spelling, so no later spelling of it comes first.
bool firstSpelling(char kind, const char* folded, std::size_t length, std::size_t baseLength,
                   std::uint16_t pattern, bool record) {
    Place place = placeOf(kind, folded, length, baseLength);
    std::uint16_t state = stateOf(place);
    if ((state & slotUsed) == 0) {
        if (record) setState(place, static_cast<std::uint16_t>(slotUsed | pattern));
        return true;
    }
    // One pattern only: it is this key's, or (in a spill, or under a shared fingerprint) another
    // key's; then this spelling of a key met since the reading may already name a file, and it
    // gives way.
    if ((state & slotSeveral) == 0) return (state & slotPattern) == pattern;
    if (const Suspect* s = findSuspect(kind, folded, length, false)) return s->smallest == pattern;
    // Without the exact key: the smallest pattern kept is no larger than the key's, so it
    // decides safely (a spelling that loses may have come first, never the other way round).
    if (names.suspectsFull) return (state & slotPattern) == pattern;
    if (!record) return true;
    Suspect* taken = findSuspect(kind, folded, length, true);
    if (taken == nullptr) return (state & slotPattern) == pattern;
    taken->smallest = pattern;
    return true;
}

// Folds a valid 8.3 name into folded (dosNameCapacity bytes); its length and its base's.
void foldName(const char* real, char* folded, std::size_t* length, std::size_t* base) {
    upperName(real, folded, dosNameCapacity);
    *length = std::strlen(folded);
    *base = realBaseLength(folded);
}

// True when the file's base is a key of its own: always, unless spellings of one base are one
// base, where only a name without extension (its base is its whole name) has it.
bool baseKeyed(std::size_t base, std::size_t length) { return !names.foldBases || base == length; }

bool keepsDosName(const char* real, bool record) {
    char folded[dosNameCapacity];
    std::size_t length = 0, base = 0;
    foldName(real, folded, &length, &base);
    if (baseKeyed(base, length) && !firstSpelling(baseKey, folded, base, base, casePattern(real, base), record)) {
        return false;
    }
    return base == length || firstSpelling(nameKey, folded, length, base, casePattern(real, length), record);
}

// A file that was in the reading keeps its 8.3 form unless one of its keys was found to have
// met several patterns.
bool readFileKeepsDosName(const char* real) {
    if (!names.several) return true;
    if (names.suspectsFull) return keepsDosName(real, false);
    char folded[dosNameCapacity];
    std::size_t length = 0, base = 0;
    foldName(real, folded, &length, &base);
    if ((!baseKeyed(base, length) || !maySuspect(baseKey, folded, base)) &&
        (base == length || !maySuspect(nameKey, folded, length))) {
        return true;
    }
    return keepsDosName(real, false);
}

bool slotHasSeveral(char kind, const char* folded, std::size_t length, std::size_t baseLength) {
    return (stateOf(placeOf(kind, folded, length, baseLength)) & slotSeveral) != 0;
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
        if (!tildeMayHave(g.base) && claimAliasBase(group)) return next;
    }
    g.base[0] = '\0';
    return next;
}

// Makes the file found by its DOS name, once its group has a base.
void indexDos(std::size_t file) {
    const AliasFile& f = names.files[file];
    if (names.groups[f.group].base[0] == '\0') return;
    char dos[dosNameCapacity];
    writeDos(f, dos);
    indexInsert(names.byDos, hashBytes('D', dos, std::strlen(dos)), file);
}

// Makes the file found by its real name and by its DOS name. A file whose group has no base is
// not listed.
void indexFile(std::size_t file) {
    const AliasFile& f = names.files[file];
    indexInsert(names.byReal, hashBytes('R', nameOf(f), f.nameLength), file);
    if (names.groups[f.group].base[0] == '\0') names.skipped = true;
    if (names.dosIndexed) indexDos(file);
}

int compareBases(const AliasFile& a, const AliasFile& b) {
    std::size_t n = std::min(a.baseLength, b.baseLength);
    int c = std::memcmp(nameOf(a), nameOf(b), n);
    if (c != 0) return c;
    return a.baseLength == b.baseLength ? 0 : (a.baseLength < b.baseLength ? -1 : 1);
}

// Index tables of the size that keeps them at most half full with files files.
std::size_t indexSlotsFor(std::size_t files) {
    std::size_t slots = indexLeast;
    while (slots < 2 * files && slots < indexRoom) slots *= 2;
    return slots;
}

// Makes the index tables anew, of the size for one more file.
void growIndices() {
    std::size_t slots = indexSlotsFor(names.fileCount + 1);
    if (slots == names.indexSlots) return;
    clearIndices();
    names.indexSlots = slots;
    for (std::size_t g = 0; g < names.groupCount; g++) {
        if (names.groups[g].base[0] != '\0') claimAliasBase(g);
    }
    names.baseIndexed = false;
    names.dosIndexed = false;
    for (std::size_t i = 0; i < names.fileCount; i++) indexFile(i);
}

// A file met since the directory was read, given an alias: its base's own group when the name
// is free there, else a group of its own.
bool giveNewAlias(const char* real, char* dos) {
    growIndices();
    ensureDosIndex();
    long stored = storeFile(real, false);
    if (stored < 0) {
        names.skipped = true;
        return false;
    }
    std::size_t file = static_cast<std::size_t>(stored);
    AliasFile& f = names.files[file];
    long own = findOwnGroup(real, f.baseLength);
    if (own >= 0 && names.groups[own].base[0] != '\0') {
        f.group = static_cast<std::uint32_t>(own);
        writeDos(f, dos);
        if (findDos(dos) < 0) {
            indexFile(file);
            return true;
        }
    }
    std::size_t group = newGroup(file, own < 0);
    f.group = static_cast<std::uint32_t>(group);
    if (own < 0) indexOwnGroup(group);
    numberGroup(group, 1);
    indexFile(file);
    if (names.groups[group].base[0] == '\0') return false;
    writeDos(f, dos);
    return true;
}

}  // namespace

void namesReset() {
    clearIndices();
    if (names.suspectsUsed) {
        std::memset(names.suspects, 0, sizeof names.suspects);
        std::memset(names.suspectFilter, 0, sizeof names.suspectFilter);
    }
    // Cleared whole, so the memory a run touches does not grow with the directory; fresh memory is
    // zero already (and a backend has it provided whole, see namesWholeMemory).
    if (names.spellingsUsed) std::memset(names.spellings, 0, sizeof names.spellings);
    names.spellingsUsed = true;
    std::memset(names.tilde, 0, sizeof names.tilde);
    names.fileCount = 0;
    names.groupCount = 0;
    names.byteCount = 0;
    names.suspectCount = 0;
    names.tildeCount = 0;
    names.indexSlots = indexLeast;
    if (names.room == 0) names.room = aliasRoom;
    names.several = false;
    names.suspectsFull = false;
    names.skipped = false;
    names.settled = false;
    names.baseIndexed = false;
    names.dosIndexed = false;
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
    if (baseKeyed(base, length)) noteSpelling(baseKey, folded, base, base, casePattern(real, base));
    if (base < length) noteSpelling(nameKey, folded, length, base, casePattern(real, length));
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
    for (int k = baseKeyed(base, length) ? 0 : 1; k < (base < length ? 2 : 1); k++) {
        if (!slotHasSeveral(kinds[k], folded, lengths[k], base)) continue;
        suspect = true;
        Suspect* s = findSuspect(kinds[k], folded, lengths[k], true);
        std::uint16_t pattern = casePattern(real, lengths[k]);
        if (s != nullptr && pattern < s->smallest) s->smallest = pattern;
    }
    // Whether it keeps its 8.3 form is known only when every spelling has been met; a file left
    // out here for want of room is given an alias when a walk meets it, if room is left by then.
    if (suspect) storeFile(real, true);
}

namespace {

// Up to eight bytes of text from at, in big-endian order, zero past its end: keys compare as
// the text does, up to those bytes.
std::uint64_t headOf(const char* text, std::size_t length, std::size_t at) {
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; i++) {
        unsigned char c = at + i < length ? static_cast<unsigned char>(text[at + i]) : 0;
        head = (head << 8) | c;
    }
    return head;
}

// Files by real base, then extension as listed, then real name.
bool fileBefore(const SortKey& a, const SortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    const AliasFile& fa = names.files[a.item];
    const AliasFile& fb = names.files[b.item];
    int c = compareBases(fa, fb);
    if (c == 0) c = std::strcmp(fa.ext, fb.ext);
    if (c == 0) c = std::strcmp(nameOf(fa), nameOf(fb));
    return c < 0;
}

// The files in the order they are grouped in: the aliased files of one real base lie together,
// and of two that would share a name the earlier in byte order comes first. The keys start
// after the bytes that every real base shares.
void sortFiles() {
    std::size_t kept = names.fileCount;
    std::size_t shared = kept > 0 ? names.files[0].baseLength : 0;
    for (std::size_t i = 1; i < kept && shared > 0; i++) {
        const char* first = nameOf(names.files[0]);
        const char* other = nameOf(names.files[i]);
        std::size_t n = std::min<std::size_t>(shared, names.files[i].baseLength);
        std::size_t same = 0;
        while (same < n && first[same] == other[same]) same++;
        shared = same;
    }
    for (std::size_t i = 0; i < kept; i++) {
        const AliasFile& f = names.files[i];
        names.order[i] = SortKey{headOf(nameOf(f), f.baseLength, shared), static_cast<std::uint32_t>(i)};
    }
    std::sort(names.order, names.order + kept, fileBefore);
}

}  // namespace

void namesSettle() {
    if (names.settled) return;
    // The tentative files that keep their 8.3 form leave the table, their bytes with them.
    std::size_t kept = 0, bytes = 0;
    for (std::size_t i = 0; i < names.fileCount; i++) {
        AliasFile f = names.files[i];
        if (f.tentative && keepsDosName(nameOf(f), false)) continue;
        if (f.nameAt != bytes) std::memmove(names.bytes + bytes, names.bytes + f.nameAt, f.nameLength + std::size_t{1});
        f.nameAt = static_cast<std::uint32_t>(bytes);
        f.tentative = false;
        bytes += f.nameLength + std::size_t{1};
        names.files[kept++] = f;
    }
    names.fileCount = kept;
    names.byteCount = bytes;

    sortFiles();
    long own = -1;
    for (std::size_t i = 0; i < kept; i++) {
        std::uint32_t file = names.order[i].item;
        AliasFile& f = names.files[file];
        const AliasFile* previous = i > 0 ? &names.files[names.order[i - 1].item] : nullptr;
        bool sameBase = previous != nullptr && compareBases(*previous, f) == 0;
        if (!sameBase) {
            own = static_cast<long>(newGroup(file, true));
            f.group = static_cast<std::uint32_t>(own);
        } else if (std::strcmp(previous->ext, f.ext) == 0) {
            f.group = static_cast<std::uint32_t>(newGroup(file, false));
        } else {
            f.group = static_cast<std::uint32_t>(own);
        }
    }

    // Groups by prefix, each prefix in the order the groups were made (real base, then split):
    // the prefix in the key's high six bytes, the group in its low two.
    names.indexSlots = indexSlotsFor(kept);
    for (std::size_t g = 0; g < names.groupCount; g++) {
        const char* prefix = names.groups[g].prefix;
        names.order[g] = SortKey{(headOf(prefix, std::strlen(prefix), 0) & ~0xFFFFULL) | g, 0};
    }
    std::sort(names.order, names.order + names.groupCount,
              [](const SortKey& a, const SortKey& b) { return a.head < b.head; });
    std::uint32_t next = 1;
    for (std::size_t i = 0; i < names.groupCount; i++) {
        bool samePrefix = i > 0 && (names.order[i - 1].head >> 16) == (names.order[i].head >> 16);
        if (!samePrefix) next = 1;
        next = numberGroup(static_cast<std::size_t>(names.order[i].head & 0xFFFF), next) + 1;
    }
    for (std::size_t i = 0; i < kept; i++) indexFile(i);
    names.settled = true;
}

bool dosNameOf(const char* real, bool known, char* dos) {
    // A file of the reading whose keys have met one pattern each: its 8.3 name is its own, and no
    // alias can have taken it.
    if (known && isDosName(real) && readFileKeepsDosName(real)) {
        upperName(real, dos, dosNameCapacity);
        return true;
    }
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
    return dosNameOf(real, false, listed) && std::strcmp(listed, dos) == 0;
}

bool namesSkipped() { return names.skipped; }

void* namesWholeMemory(std::size_t* bytes) {
    *bytes = sizeof names.spellings;
    return names.spellings;
}

void namesFoldBases(bool fold) { names.foldBases = fold; }

void namesSetRoom(std::size_t files) { names.room = files == 0 || files > aliasRoom ? aliasRoom : files; }

}  // namespace platform
