// The DOS names given in a run; see name_view.h. Every name of the directory is kept in one
// arena of fixed size, with a record per file: after each real name (and the upper-case form of
// an 8.3 name) come the bytes of its DOS name. The reading is settled at once: the first spelling
// of each base and of each whole name decides which 8.3 names are kept; the files that need an
// alias are sorted by prefix, then by real base, and each takes its group and number in turn, as
// a file met later does. A group is known by the file that made it. One hash index, of the size
// the names need, finds what the rules ask for; every key is a text of one file's record, so the
// index can always be made anew from the records.

#include "platform/common/name_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/common/dos_name.h"

namespace platform {

namespace {

constexpr std::size_t nameRoom = std::size_t{1} << 17;
// A real name of some 40 bytes on average and the bytes of its DOS name.
constexpr std::size_t byteRoom = nameRoom * 54;
static_assert(aliasRoom <= 65536, "the files named are sorted with their place in 16 bits");
// Keys: a real name and two spellings per file, a DOS name, an alias base and a real base per
// aliased file at most; the index is never more than three quarters full.
constexpr std::size_t slotRoom = std::size_t{1} << 20;
constexpr std::size_t slotLeast = std::size_t{1} << 10;

// A file's group: the file that made it, or what the file is without one: it keeps its 8.3 name;
// it needs an alias (until the reading is settled); it is not listed.
constexpr std::uint32_t keeps = 0xFFFFFFFFu, pending = 0xFFFFFFFEu, unlisted = 0xFFFFFFFDu;

struct File {
    std::uint32_t nameAt;  // its real name in bytes, zero-terminated; for an 8.3 name its upper-
                           // case form after it; then dosNameCapacity bytes for its DOS name (for
                           // an 8.3 name its upper-case form until it is given an alias)
    std::uint32_t group;
    std::uint16_t length : 15;
    std::uint16_t own : 1;          // it made the own group of its real base
    std::uint16_t baseLength : 15;  // of the real name's base
    std::uint16_t dos : 1;          // the real name is a valid 8.3 name
};

// The kinds of key in the index, each a text of one file, whole or its base: the real name, and
// the real base of the own group the file made; the upper-case form of an 8.3 name and of its
// base (their first spelling's); the DOS name of an aliased file, and the alias base of the group
// it made. keyText reads the order: each whole text's kind is odd, its base's the one after it.
enum Kind : std::uint32_t { realKey = 1, ownKey, nameKey, baseKey, dosKey, aliasKey };
// A slot: the key's kind, ten bits of its hash (so that most keys that are not the one sought
// are passed over without a look at their text), and its file + 1.
constexpr unsigned itemBits = 18, tagBits = 10;
constexpr std::uint32_t itemMask = (std::uint32_t{1} << itemBits) - 1;
static_assert(nameRoom < itemMask, "a file + 1 fits in its bits");

// Something to sort: twelve bytes that decide most comparisons alone, and the file.
struct SortKey {
    std::uint64_t head;
    std::uint32_t item;
    std::uint32_t more;
};

// The counts: files, those of the reading (the files after them were met since), bytes, slots in
// use, keys, files given an alias, and the aliased files allowed (at most aliasRoom). The prefix
// of the group numbered last, and its number. twins: two 8.3 names of the reading have bases or
// names that differ only in case. tildeBases: an 8.3 base holds a "~", so it may be an alias base.
struct Names {
    File files[nameRoom];
    char bytes[byteRoom];
    std::uint32_t slots[slotRoom];
    SortKey order[nameRoom];
    std::size_t fileCount, readCount, byteCount, slotCount, keyCount, aliasCount, room;
    char lastPrefix[aliasPrefixCapacity];
    std::uint32_t lastNumber;
    bool foldBases, twins, skipped, settled, tildeBases;
};

Names names{};

// A hash of the kind and the text, eight bytes at a time; every bit of it depends on every byte.
std::uint64_t hashBytes(std::uint32_t kind, std::string_view text) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = (std::uint64_t{kind} << 56) ^ (text.size() * k);
    for (std::size_t at = 0; at < text.size(); at += 8) {
        std::uint64_t chunk = 0;
        if (text.size() - at >= 8) std::memcpy(&chunk, text.data() + at, 8);
        if (text.size() - at < 8) std::memcpy(&chunk, text.data() + at, text.size() - at);
        h = (h ^ chunk) * k;
        h ^= h >> 32;
    }
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 29);
}

const char* nameOf(const File& f) { return names.bytes + f.nameAt; }
std::string_view baseOf(const File& f) { return {nameOf(f), f.baseLength}; }
// The upper-case form of an 8.3 name.
const char* upperOf(const File& f) { return names.bytes + f.nameAt + f.length + 1; }
char* dosText(const File& f) { return names.bytes + f.nameAt + (f.dos + 1u) * (f.length + 1u); }
// A file that keeps its 8.3 name or has a group, and a name in it.
bool listed(const File& f) { return (f.group == keeps || f.group < unlisted) && dosText(f)[0] != '\0'; }
// The DOS name of the file into dos; false when it is not listed.
bool dosOf(const File& f, char* dos) { return listed(f) && std::strcpy(dos, dosText(f)) != nullptr; }

// The text of a file's key of the kind, in the arena. The kinds come in pairs: a whole text under
// the odd kind and its base under the even one after it (the real name, the upper-case form of an
// 8.3 name, the DOS name, whose base ends at its dot).
std::string_view keyText(std::uint32_t kind, const File& f) {
    const char* text = kind <= ownKey ? nameOf(f) : kind <= baseKey ? upperOf(f) : dosText(f);
    const std::size_t whole = kind < dosKey ? f.length : std::strlen(text);
    return {text, kind % 2 == 1 ? whole : kind < dosKey ? f.baseLength : std::strcspn(text, ".")};
}

// The slot that holds the key of the kind and text, or the free slot where it would go, given to
// the file unless that is -1.
std::uint32_t* slotOf(std::uint32_t kind, std::string_view text, long file = -1) {
    const std::uint64_t hash = hashBytes(kind, text);
    const auto head = ((kind << tagBits) | static_cast<std::uint32_t>(hash >> (64 - tagBits))) << itemBits;
    for (auto at = static_cast<std::size_t>(hash) & (names.slotCount - 1);;
         at = (at + 1) & (names.slotCount - 1)) {
        std::uint32_t& slot = names.slots[at];
        if (slot == 0) {
            if (file >= 0) slot = head | static_cast<std::uint32_t>(file + 1);
            names.keyCount += file >= 0 ? 1 : 0;
            return &slot;
        }
        if ((slot & ~itemMask) == head && keyText(kind, names.files[(slot & itemMask) - 1]) == text)
            return &slot;
    }
}

// The file of the key, or -1.
long find(std::uint32_t kind, std::string_view text) {
    const std::uint32_t slot = names.slotCount != 0 ? *slotOf(kind, text) : 0;
    return static_cast<long>(slot & itemMask) - 1;
}

// The slot of the file's key, given to the file when no file had the key.
std::uint32_t* insert(std::uint32_t kind, std::size_t file) {
    return slotOf(kind, keyText(kind, names.files[file]), static_cast<long>(file));
}

// Makes a file of the reading the first spelling of its base and of its whole name where it
// comes before the one found so far; a file met since only where no file had them.
void indexSpellings(std::size_t file) {
    const File& f = names.files[file];
    for (std::uint32_t kind : {baseKey, nameKey}) {
        std::uint32_t* slot = insert(kind, file);
        const File& first = names.files[(*slot & itemMask) - 1];
        int c = std::memcmp(nameOf(f), nameOf(first), kind == baseKey ? f.baseLength : f.length);
        if (c != 0 && file < names.readCount) names.twins = true;
        if (c < 0 && file < names.readCount)
            *slot = (*slot & ~itemMask) | static_cast<std::uint32_t>(file + 1);
    }
}

// The keys of a file other than its spellings: its real name unless it keeps its 8.3 name, its
// DOS name once it has an alias; of the group it made, the alias base, and the real base where
// the group is the base's own.
void indexNames(std::size_t file) {
    const File& f = names.files[file];
    if (f.group == keeps || f.group == pending) return;
    insert(realKey, file);
    if (listed(f)) insert(dosKey, file);
    if (f.group == file && listed(f)) insert(aliasKey, file);
    if (f.own) insert(ownKey, file);
}

// Makes the index hold keys more keys within three quarters of its slots: anew, with every key
// the files have so far, when it must grow or when asked.
void reserve(std::size_t keys, bool anew = false) {
    std::size_t slots = std::max(names.slotCount, slotLeast);
    while (slots < slotRoom && 4 * (names.keyCount + keys) > 3 * slots) slots *= 2;
    if (slots == names.slotCount && !anew) return;
    std::memset(names.slots, 0, slots * sizeof names.slots[0]);
    names.slotCount = slots;
    names.keyCount = 0;
    for (std::size_t i = 0; i < names.fileCount; i++) {
        if (names.files[i].dos) indexSpellings(i);
        indexNames(i);
    }
}

// Stores a real name, the upper-case form of an 8.3 name and the bytes of its DOS name; its file,
// or -1 when the arena is full (the file is not listed then).
long store(const char* real) {
    const std::size_t length = std::strlen(real);
    const bool dos = isDosName(real);
    const std::size_t bytes = (dos ? 2 : 1) * (length + 1) + dosNameCapacity;
    const bool full = names.fileCount >= nameRoom || names.byteCount + bytes > byteRoom || length > 0x7FFF;
    names.skipped = names.skipped || full;
    if (full) return -1;
    File& f = names.files[names.fileCount];
    f = File{static_cast<std::uint32_t>(names.byteCount), pending, 0, 0, 0, 0};
    f.length = static_cast<std::uint16_t>(length) & 0x7FFFu;
    f.baseLength = static_cast<std::uint16_t>(realBaseLength(real)) & 0x7FFFu;
    f.dos = dos ? 1u : 0u;
    std::memcpy(names.bytes + f.nameAt, real, length + 1);
    if (dos) upperName(real, names.bytes + f.nameAt + length + 1, length + 1);
    std::memcpy(dosText(f), dos ? upperOf(f) : "", dos ? length + 1 : 1);
    names.tildeBases = names.tildeBases || (dos && std::memchr(real, '~', f.baseLength) != nullptr);
    names.byteCount += bytes;
    return static_cast<long>(names.fileCount++);
}

// True when the 8.3 file, its spellings indexed, is the first spelling of its base (where bases
// count) and of its name.
bool firstSpelling(std::size_t file) {
    const File& f = names.files[file];
    const File& name = names.files[find(nameKey, {upperOf(f), f.length})];
    const File& base = names.files[find(baseKey, {upperOf(f), f.baseLength})];
    return std::memcmp(nameOf(name), nameOf(f), f.length) == 0 &&
           (names.foldBases || std::memcmp(nameOf(base), nameOf(f), f.baseLength) == 0);
}

// The real name of a file, null for none (-1).
const char* realName(long file) { return file >= 0 ? nameOf(names.files[file]) : nullptr; }

// The file listed as dos (an upper-case DOS name), or -1.
long listedFile(const char* dos) {
    const long file = find(dosKey, dos);
    if (file >= 0) return file;
    const long keeper = find(nameKey, dos);
    return keeper >= 0 && names.files[keeper].group == keeps ? keeper : -1;
}

// The file of the view of exactly this real name, or -1.
long fileOf(const char* real) {
    long file = find(realKey, real);
    if (file >= 0 || !isDosName(real)) return file;
    char folded[dosNameCapacity];
    upperName(real, folded, sizeof folded);
    file = find(nameKey, folded);
    return file >= 0 && std::strcmp(nameOf(names.files[file]), real) == 0 ? file : -1;
}

// Gives the file the DOS name of an alias base (its first n bytes) with the file's extension as
// aliasExtension gives it; the name.
const char* nameAs(const File& f, const char* base, std::size_t n) {
    char* dos = dosText(f);
    std::memmove(dos, base, n);
    dos[n] = '\0';
    aliasExtension(nameOf(f) + f.baseLength, dos + n + 1);
    if (dos[n + 1] != '\0') dos[n] = '.';
    return dos;
}

// Makes the file a group of its own (its real base's own group where own) and gives the group
// the first number of its prefix whose alias base no 8.3 name met and no other group has,
// counting on from the last group's number where that group had the same prefix (the numbers
// below it are taken then). When the numbers run out (seven digits) the file is not listed.
void numberGroup(std::size_t file, bool own) {
    File& f = names.files[file];
    f.group = static_cast<std::uint32_t>(file);
    f.own = own ? 1u : 0u;
    char prefix[aliasPrefixCapacity], base[dosBaseCapacity];
    aliasPrefix(nameOf(f), prefix, f.baseLength);
    std::uint32_t next = std::strcmp(prefix, names.lastPrefix) == 0 ? names.lastNumber + 1 : 1;
    for (; aliasBase(prefix, next, base); next++) {
        // An alias base holds a "~": only an 8.3 base that holds one can be one.
        if (names.tildeBases && find(baseKey, base) >= 0) continue;
        nameAs(f, base, std::strlen(base));
        if ((*insert(aliasKey, file) & itemMask) == file + 1) {
            std::strcpy(names.lastPrefix, prefix);
            names.lastNumber = next;
            return;
        }
    }
    dosText(f)[0] = '\0';
}

// Gives a file that does not keep its 8.3 name an alias while there is room: in the own group of
// its real base (where there may be one) when its name is free there, else in a group it makes.
void alias(std::size_t file, bool mayJoin) {
    File& f = names.files[file];
    const long own = mayJoin ? find(ownKey, baseOf(f)) : -1;
    const char* base = own >= 0 ? dosText(names.files[own]) : "";
    if (names.aliasCount >= names.room) f.group = unlisted;
    else if (base[0] != '\0' && listedFile(nameAs(f, base, std::strcspn(base, "."))) < 0)
        f.group = static_cast<std::uint32_t>(own);
    else numberGroup(file, own < 0);
    names.aliasCount += f.group != unlisted ? 1 : 0;
    names.skipped = names.skipped || !listed(f);
    indexNames(file);
}

// Stores a file met since the directory was read and names it: its 8.3 name when it is the first
// spelling and the name is free; else an alias. Its file, or -1 when the arena is full.
long nameNewFile(const char* real) {
    const long stored = store(real);
    if (stored < 0) return -1;
    reserve(6);
    const auto file = static_cast<std::size_t>(stored);
    File& f = names.files[file];
    if (f.dos) indexSpellings(file);
    if (f.dos && firstSpelling(file) && listedFile(upperOf(f)) < 0) f.group = keeps;
    else alias(file, true);
    return stored;
}

// Up to eight bytes of text from at, in big-endian order, zero past its end: keys compare as
// the text does, up to those bytes.
std::uint64_t headOf(const char* text, std::size_t length, std::size_t at) {
    std::uint64_t head = 0;
    for (std::size_t i = at; i < at + 8; i++)
        head = head << 8 | (i < length ? static_cast<unsigned char>(text[i]) : 0u);
    return head;
}

// Files by their heads, then real base, extension as listed and real name.
bool fileBefore(const SortKey& a, const SortKey& b) {
    if (a.head != b.head || a.more != b.more) return a.head != b.head ? a.head < b.head : a.more < b.more;
    const File& fa = names.files[a.item];
    const File& fb = names.files[b.item];
    int c = baseOf(fa).compare(baseOf(fb));
    if (c != 0) return c < 0;
    char ea[dosExtensionCapacity], eb[dosExtensionCapacity];
    aliasExtension(nameOf(fa) + fa.baseLength, ea);
    aliasExtension(nameOf(fb) + fb.baseLength, eb);
    c = std::strcmp(ea, eb);
    return (c != 0 ? c : std::strcmp(nameOf(fa), nameOf(fb))) < 0;
}

// Sorts the files of the reading that need an alias in the order they are named in: those the
// room has a place for (the first by real base, extension as listed and real name) by prefix,
// and of one prefix in that order, so that the files of one real base come together and of two
// that would share a name the earlier in byte order first; the rest behind them. Their count.
std::size_t sortAliased() {
    // The heads start after the bytes every real base shares.
    std::size_t count = 0, shared = ~std::size_t{0};
    const char* first = nullptr;
    for (std::uint32_t i = 0; i < names.readCount; i++) {
        const File& f = names.files[i];
        if (f.group != pending) continue;
        first = count > 0 ? first : nameOf(f);
        const char* end = first + std::min<std::size_t>(shared, f.baseLength);
        shared = static_cast<std::size_t>(std::mismatch(first, end, nameOf(f)).first - first);
        names.order[count++] = SortKey{0, i, 0};
    }
    for (std::size_t i = 0; i < count; i++) {
        const File& f = names.files[names.order[i].item];
        names.order[i].head = headOf(nameOf(f), f.baseLength, shared);
    }
    const std::size_t placed = std::min(count, names.room);
    if (placed < count) std::nth_element(names.order, names.order + placed, names.order + count, fileBefore);
    // Then the prefix in the high six bytes of a head (which holds all of it), and six bytes more.
    for (std::size_t i = 0; i < placed; i++) {
        char prefix[aliasPrefixCapacity];
        const File& f = names.files[names.order[i].item];
        aliasPrefix(nameOf(f), prefix, f.baseLength);
        names.order[i].more = static_cast<std::uint32_t>(names.order[i].head >> 16);
        names.order[i].head = headOf(prefix, std::strlen(prefix), 0) | names.order[i].head >> 48;
    }
    std::sort(names.order, names.order + placed, fileBefore);
    return count;
}

}  // namespace

void namesReset() {
    // No slot is in use: the index is made anew when the reading is settled.
    names.slotCount = names.keyCount = names.fileCount = names.readCount = names.byteCount =
        names.aliasCount = 0;
    if (names.room == 0) names.room = aliasRoom;
    names.lastPrefix[0] = '\0';
    names.twins = names.skipped = names.settled = names.tildeBases = false;
}

void namesNote(const char* real) { store(real); }

void namesSettle() {
    if (names.settled) return;
    names.settled = true;
    names.readCount = names.fileCount;
    reserve(2 * names.readCount, true);
    // Where no two spellings of a base or a name differ, each is the first of its own.
    for (std::size_t i = 0; i < names.readCount; i++) {
        if (names.files[i].dos && (!names.twins || firstSpelling(i))) names.files[i].group = keeps;
    }
    const std::size_t count = sortAliased();
    reserve(count + 3 * std::min(count, names.room));
    // Of the reading, only a file of the real base before it can join a group.
    for (std::size_t i = 0; i < count; i++) {
        const File& f = names.files[names.order[i].item];
        alias(names.order[i].item, i > 0 && baseOf(names.files[names.order[i - 1].item]) == baseOf(f));
    }
}

bool dosNameOf(const char* real, bool known, char* dos) {
    // A file of the reading when no two 8.3 names of it differ only in case: its 8.3 name is its
    // own, and no alias can have taken it.
    if (known && !names.twins && isDosName(real)) {
        upperName(real, dos, dosNameCapacity);
        return true;
    }
    long file = fileOf(real);
    if (file < 0) file = nameNewFile(real);
    return file >= 0 && dosOf(names.files[file], dos);
}

const char* aliasedName(const char* name) {
    char folded[dosNameCapacity];
    upperName(name, folded, sizeof folded);
    return realName(std::strlen(name) < dosNameCapacity ? find(dosKey, folded) : -1);
}

bool holdsName(const char* real, const char* dos) {
    char listedAs[dosNameCapacity];
    return dosNameOf(real, false, listedAs) && std::strcmp(listedAs, dos) == 0;
}

bool namesHaveName(const char* dos) { return find(nameKey, dos) >= 0 || find(dosKey, dos) >= 0; }

const char* listedName(const char* dos) { return realName(listedFile(dos)); }

bool namesKnow(const char* real) { return fileOf(real) >= 0; }

std::size_t namesRead() { return names.readCount; }

const char* readName(std::size_t file) { return nameOf(names.files[file]); }

bool readDosName(std::size_t file, char* dos) { return dosOf(names.files[file], dos); }

bool namesSkipped() { return names.skipped; }

void namesFoldBases(bool fold) { names.foldBases = fold; }

void namesSetRoom(std::size_t files) { names.room = files == 0 || files > aliasRoom ? aliasRoom : files; }

}  // namespace platform
