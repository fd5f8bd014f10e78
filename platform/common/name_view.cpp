// The DOS names given in a run; see name_view.h. Every name of the directory is kept in one
// arena of fixed size, with a record per file. The reading is settled at once: the first spelling
// of each base and of each whole name decides which 8.3 names are kept, one sort puts the files
// that need an alias in the order they are grouped in, and the groups are numbered per prefix.
// One hash index, of the size the names need, finds what the rules ask for (a real name, a DOS
// name, the first spelling of a base or name, an alias base, a real base's own group).

#include "platform/common/name_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/common/dos_name.h"

namespace platform {

namespace {

constexpr std::size_t nameRoom = std::size_t{1} << 17;
constexpr std::size_t byteRoom = nameRoom * 40;
static_assert(aliasRoom <= 65536, "groups are sorted with their number in 16 bits");
// Keys: a real name and two spellings per file, a DOS name, an alias base and a real base per
// aliased file at most; the index is never more than three quarters full.
constexpr std::size_t slotRoom = std::size_t{1} << 20;
constexpr std::size_t slotLeast = std::size_t{1} << 10;

// What a file's group says before and besides a group: it keeps its 8.3 name; it needs an alias
// (until the reading is settled); it is not listed.
constexpr std::uint32_t keeps = 0xFFFFFFFFu;
constexpr std::uint32_t pending = 0xFFFFFFFEu;
constexpr std::uint32_t unlisted = 0xFFFFFFFDu;

struct File {
    std::uint32_t nameAt;  // its real name in bytes, zero-terminated; for an 8.3 name its
                           // upper-case form right after it
    std::uint32_t group;
    std::uint16_t length;
    std::uint16_t baseLength : 15;  // of the real name's base
    std::uint16_t dos : 1;          // the real name is a valid 8.3 name
};

struct Group {
    std::uint32_t file;         // a file of the group, whose real base is the group's
    std::uint32_t number : 31;  // 0: no number is left for it, its files are not listed
    std::uint32_t own : 1;      // the real base's own group, not one split off it
};

// The kinds of key in the index: a file by real name, by DOS name, by the upper-case form of its
// base or of its whole name (valid 8.3 names only: the first spelling of each); a group by alias
// base, and by real base (own groups only).
enum Kind : std::uint32_t { realKey = 1, dosKey, baseKey, nameKey, aliasKey, ownKey };
// A slot: the key's kind, ten bits of its hash (so that most keys that are not the one sought
// are passed over without a look at their text), and its item + 1.
constexpr unsigned itemBits = 18;
constexpr unsigned tagBits = 10;
constexpr std::uint32_t itemMask = (std::uint32_t{1} << itemBits) - 1;
static_assert(nameRoom < itemMask, "an item + 1 fits in its bits");

// Something to sort: eight bytes that decide most comparisons alone, and what they stand for.
struct SortKey {
    std::uint64_t head;
    std::uint32_t item;
};

struct Names {
    File files[nameRoom];
    Group groups[aliasRoom];
    char bytes[byteRoom];
    std::uint32_t slots[slotRoom];  // kind and item + 1; the first slotCount in use
    SortKey order[nameRoom];
    std::size_t fileCount;
    std::size_t readCount;  // the files of the reading; those after it were met since
    std::size_t groupCount;
    std::size_t byteCount;
    std::size_t slotCount;
    std::size_t keyCount;
    std::size_t aliasCount;  // files listed under an alias
    std::size_t room;        // aliased files allowed, at most aliasRoom
    bool foldBases;
    bool twins;  // two 8.3 names of the reading have bases or names that differ only in case
    bool skipped;
    bool settled;
    bool tildeBases;  // an 8.3 base holds a "~": it may be an alias base
};

Names names{};

// A hash of the kind and the text, eight bytes at a time; every bit of it depends on every byte.
std::uint64_t hashBytes(std::uint32_t kind, const char* text, std::size_t length) {
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = (std::uint64_t{kind} << 56) ^ (length * k);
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

const char* nameOf(const File& f) { return names.bytes + f.nameAt; }
// The upper-case form of an 8.3 name.
const char* upperOf(const File& f) { return names.bytes + f.nameAt + f.length + 1; }
bool isGroup(std::uint32_t group) { return group < unlisted; }
bool listed(const File& f) {
    return f.group == keeps || (isGroup(f.group) && names.groups[f.group].number != 0);
}

// The start of the alias bases of a group.
void groupPrefix(const Group& g, char* prefix) {
    const File& f = names.files[g.file];
    aliasPrefix(nameOf(f), prefix, f.baseLength);
}

// The alias base of a group, "" when it has no number.
void groupBase(const Group& g, char* out) {
    char prefix[aliasPrefixCapacity];
    groupPrefix(g, prefix);
    if (g.number == 0 || !aliasBase(prefix, g.number, out)) out[0] = '\0';
}

// The DOS name of a listed file.
void writeDos(const File& f, char* dos) {
    if (f.group == keeps) {
        std::strcpy(dos, upperOf(f));
        return;
    }
    groupBase(names.groups[f.group], dos);
    char ext[dosExtensionCapacity];
    aliasExtension(nameOf(f) + f.baseLength, ext);
    if (ext[0] == '\0') return;
    std::size_t n = std::strlen(dos);
    dos[n] = '.';
    std::strcpy(dos + n + 1, ext);
}

// The text of an item's key of the kind (in buffer, dosNameCapacity bytes, unless it lies in the
// arena), and its length.
const char* keyText(std::uint32_t kind, std::uint32_t item, char* buffer, std::size_t* length) {
    const File& f = names.files[kind == aliasKey || kind == ownKey ? names.groups[item].file : item];
    if (kind == dosKey) {
        writeDos(f, buffer);
    } else if (kind == aliasKey) {
        groupBase(names.groups[item], buffer);
    } else {
        *length = kind == baseKey || kind == ownKey ? f.baseLength : f.length;
        return kind == realKey || kind == ownKey ? nameOf(f) : upperOf(f);
    }
    *length = std::strlen(buffer);
    return buffer;
}

// The slot that holds the key of the kind and text, or the free slot where it would go; *head
// the slot's bits above its item.
std::uint32_t* slotOf(std::uint32_t kind, const char* text, std::size_t length, std::uint32_t* head) {
    const std::uint64_t hash = hashBytes(kind, text, length);
    const auto tag = static_cast<std::uint32_t>(hash >> (64 - tagBits));
    *head = ((kind << tagBits) | tag) << itemBits;
    std::size_t at = static_cast<std::size_t>(hash) & (names.slotCount - 1);
    for (;; at = (at + 1) & (names.slotCount - 1)) {
        std::uint32_t slot = names.slots[at];
        if (slot == 0) return &names.slots[at];
        if ((slot & ~itemMask) != *head) continue;
        char buffer[dosNameCapacity];
        std::size_t keyLength = 0;
        const char* key = keyText(kind, (slot & itemMask) - 1, buffer, &keyLength);
        if (keyLength == length && std::memcmp(key, text, length) == 0) return &names.slots[at];
    }
}

// The item of the key, or -1.
long find(std::uint32_t kind, const char* text, std::size_t length) {
    if (names.slotCount == 0) return -1;
    std::uint32_t head = 0;
    std::uint32_t slot = *slotOf(kind, text, length, &head);
    return slot != 0 ? static_cast<long>(slot & itemMask) - 1 : -1;
}

long findText(std::uint32_t kind, const char* text) { return find(kind, text, std::strlen(text)); }

// The slot of the item's key, set to the item when it held no key yet.
std::uint32_t* insert(std::uint32_t kind, std::size_t item) {
    char buffer[dosNameCapacity];
    std::size_t length = 0;
    const char* text = keyText(kind, static_cast<std::uint32_t>(item), buffer, &length);
    std::uint32_t head = 0;
    std::uint32_t* slot = slotOf(kind, text, length, &head);
    if (*slot == 0) {
        *slot = head | static_cast<std::uint32_t>(item + 1);
        names.keyCount++;
    }
    return slot;
}

// Makes a file of the reading the first spelling of its base and of its whole name where it
// comes before the one found so far; a file met since only where no file had them.
void indexSpellings(std::size_t file) {
    const File& f = names.files[file];
    for (std::uint32_t kind : {baseKey, nameKey}) {
        std::uint32_t* slot = insert(kind, file);
        const File& first = names.files[(*slot & itemMask) - 1];
        std::size_t n = kind == baseKey ? f.baseLength : f.length;
        int c = std::memcmp(nameOf(f), nameOf(first), n);
        if (c != 0 && file < names.readCount) names.twins = true;
        if (c < 0 && file < names.readCount)
            *slot = (*slot & ~itemMask) | static_cast<std::uint32_t>(file + 1);
    }
}

// The keys of a file other than its spellings: its real name unless it keeps its 8.3 name, its
// DOS name once it has an alias.
void indexNames(std::size_t file) {
    const File& f = names.files[file];
    if (f.group == keeps || f.group == pending) return;
    insert(realKey, file);
    if (listed(f)) insert(dosKey, file);
}

void indexGroup(std::size_t group) {
    if (names.groups[group].number != 0) insert(aliasKey, group);
    if (names.groups[group].own) insert(ownKey, group);
}

// Makes the index hold keys more keys within three quarters of its slots: anew, with every key
// the files and groups have so far, when it must grow; true then.
bool reserve(std::size_t keys) {
    std::size_t slots = std::max(names.slotCount, slotLeast);
    while (slots < slotRoom && 4 * (names.keyCount + keys) > 3 * slots) slots *= 2;
    if (slots == names.slotCount) return false;
    std::memset(names.slots, 0, slots * sizeof names.slots[0]);
    names.slotCount = slots;
    names.keyCount = 0;
    for (std::size_t i = 0; i < names.fileCount; i++) {
        if (names.files[i].dos) indexSpellings(i);
        indexNames(i);
    }
    for (std::size_t g = 0; g < names.groupCount; g++) indexGroup(g);
    return true;
}

// Stores a real name, and the upper-case form of an 8.3 name; its file, or -1 when the arena is
// full.
long store(const char* real) {
    std::size_t length = std::strlen(real);
    const bool dos = isDosName(real);
    const std::size_t bytes = dos ? 2 * (length + 1) : length + 1;
    if (names.fileCount >= nameRoom || names.byteCount + bytes > byteRoom || length > 0x7FFF) return -1;
    File& f = names.files[names.fileCount];
    f.nameAt = static_cast<std::uint32_t>(names.byteCount);
    f.length = static_cast<std::uint16_t>(length);
    f.baseLength = static_cast<std::uint16_t>(realBaseLength(real)) & 0x7FFFu;
    f.dos = dos ? 1u : 0u;
    f.group = pending;
    char* at = names.bytes + names.byteCount;
    std::memcpy(at, real, length + 1);
    if (dos) upperName(real, at + length + 1, length + 1);
    names.tildeBases = names.tildeBases || (dos && std::memchr(real, '~', f.baseLength) != nullptr);
    names.byteCount += bytes;
    return static_cast<long>(names.fileCount++);
}

// True when the indexed 8.3 file is the first spelling of its base (where bases count) and of
// its name.
bool firstSpelling(std::size_t file) {
    const File& f = names.files[file];
    const File& name = names.files[find(nameKey, upperOf(f), f.length)];
    const File& base = names.files[find(baseKey, upperOf(f), f.baseLength)];
    return std::memcmp(nameOf(name), nameOf(f), f.length) == 0 &&
           (names.foldBases || std::memcmp(nameOf(base), nameOf(f), f.baseLength) == 0);
}

// The file listed as dos (an upper-case DOS name), or -1.
long listedFile(const char* dos) {
    const long file = findText(dosKey, dos);
    if (file >= 0) return file;
    const long keeper = findText(nameKey, dos);
    return keeper >= 0 && names.files[keeper].group == keeps ? keeper : -1;
}

// The file of the view of exactly this real name, or -1.
long fileOf(const char* real) {
    long file = findText(realKey, real);
    if (file >= 0 || !isDosName(real)) return file;
    char folded[dosNameCapacity];
    upperName(real, folded, sizeof folded);
    file = findText(nameKey, folded);
    return file >= 0 && std::strcmp(nameOf(names.files[file]), real) == 0 ? file : -1;
}

// The DOS name of the file into dos; false when it is not listed.
bool dosOf(const File& f, char* dos) {
    if (listed(f)) writeDos(f, dos);
    return listed(f);
}

// Gives the group the first number of its prefix from next on whose alias base no 8.3 name of
// the directory and no other group has; the number given. When the numbers of the prefix have
// run out (seven digits) the group keeps none and its files are not listed.
std::uint32_t numberGroup(std::size_t group, std::uint32_t next) {
    char prefix[aliasPrefixCapacity];
    char base[dosBaseCapacity];
    groupPrefix(names.groups[group], prefix);
    for (; aliasBase(prefix, next, base); next++) {
        // An alias base holds a "~": only an 8.3 base that holds one can be one.
        if (names.tildeBases && findText(baseKey, base) >= 0) continue;
        std::uint32_t head = 0;
        std::uint32_t* slot = slotOf(aliasKey, base, std::strlen(base), &head);
        if (*slot == 0) {
            names.groups[group].number = next & 0x7FFFFFFFu;
            *slot = head | static_cast<std::uint32_t>(group + 1);
            names.keyCount++;
            return next;
        }
    }
    names.skipped = true;
    return next;
}

std::size_t newGroup(std::size_t file, bool own) {
    names.groups[names.groupCount] = Group{static_cast<std::uint32_t>(file), 0, own ? 1u : 0u};
    return names.groupCount++;
}

// A file met since the directory was read: its 8.3 name when it is the first spelling and the
// name is free; else an alias, in its real base's own group when the name is free there, else
// in a group of its own.
void nameNewFile(std::size_t file) {
    File& f = names.files[file];
    reserve(6);
    char dos[dosNameCapacity];
    if (f.dos) {
        indexSpellings(file);
        if (firstSpelling(file) && listedFile(upperOf(f)) < 0) {
            f.group = keeps;
            return;
        }
    }
    f.group = unlisted;
    insert(realKey, file);
    if (names.aliasCount >= names.room) {
        names.skipped = true;
        return;
    }
    long own = find(ownKey, nameOf(f), f.baseLength);
    bool joined = false;
    if (own >= 0 && names.groups[own].number != 0) {
        f.group = static_cast<std::uint32_t>(own);
        writeDos(f, dos);
        joined = listedFile(dos) < 0;
    }
    if (!joined) {
        f.group = static_cast<std::uint32_t>(newGroup(file, own < 0));
        if (own < 0) insert(ownKey, f.group);
        numberGroup(f.group, 1);
    }
    names.aliasCount++;
    if (listed(f)) insert(dosKey, file);
}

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

int compareBases(const File& a, const File& b) {
    int c = std::memcmp(nameOf(a), nameOf(b), std::min(a.baseLength, b.baseLength));
    return c != 0 ? c : static_cast<int>(a.baseLength) - static_cast<int>(b.baseLength);
}

int compareExtensions(const File& a, const File& b) {
    char ea[dosExtensionCapacity], eb[dosExtensionCapacity];
    aliasExtension(nameOf(a) + a.baseLength, ea);
    aliasExtension(nameOf(b) + b.baseLength, eb);
    return std::strcmp(ea, eb);
}

// Files by real base, then extension as listed, then real name.
bool fileBefore(const SortKey& a, const SortKey& b) {
    if (a.head != b.head) return a.head < b.head;
    const File& fa = names.files[a.item];
    const File& fb = names.files[b.item];
    int c = compareBases(fa, fb);
    if (c == 0) c = compareExtensions(fa, fb);
    if (c == 0) c = std::strcmp(nameOf(fa), nameOf(fb));
    return c < 0;
}

// Sorts the files of the reading that need an alias in the order they are grouped in: the
// files of one real base together, and of two that would share a name the earlier in byte order
// first. The keys start after the bytes every real base shares. Their count.
std::size_t sortAliased() {
    std::size_t count = 0;
    for (std::size_t i = 0; i < names.readCount; i++) {
        if (names.files[i].group == pending) names.order[count++].item = static_cast<std::uint32_t>(i);
    }
    std::size_t shared = count > 0 ? names.files[names.order[0].item].baseLength : 0;
    const char* first = count > 0 ? nameOf(names.files[names.order[0].item]) : nullptr;
    for (std::size_t i = 1; i < count && shared > 0; i++) {
        const File& f = names.files[names.order[i].item];
        std::size_t same = 0;
        while (same < shared && same < f.baseLength && first[same] == nameOf(f)[same]) same++;
        shared = same;
    }
    for (std::size_t i = 0; i < count; i++) {
        const File& f = names.files[names.order[i].item];
        names.order[i].head = headOf(nameOf(f), f.baseLength, shared);
    }
    std::sort(names.order, names.order + count, fileBefore);
    return count;
}

}  // namespace

void namesReset() {
    std::memset(names.slots, 0, names.slotCount * sizeof names.slots[0]);
    names.slotCount = slotLeast;
    names.keyCount = names.fileCount = names.readCount = names.groupCount = names.byteCount =
        names.aliasCount = 0;
    if (names.room == 0) names.room = aliasRoom;
    names.twins = names.skipped = names.settled = names.tildeBases = false;
}

void namesNote(const char* real) {
    if (store(real) < 0) names.skipped = true;
}

void namesSettle() {
    if (names.settled) return;
    names.settled = true;
    names.readCount = names.fileCount;
    std::size_t dosCount = 0;
    for (std::size_t i = 0; i < names.readCount; i++) dosCount += names.files[i].dos;
    if (!reserve(2 * dosCount)) {
        for (std::size_t i = 0; i < names.readCount; i++) {
            if (names.files[i].dos) indexSpellings(i);
        }
    }
    // Where no two spellings of a base or a name differ, each is the first of its own.
    for (std::size_t i = 0; i < names.readCount; i++) {
        if (names.files[i].dos && (!names.twins || firstSpelling(i))) names.files[i].group = keeps;
    }

    // Groups in the order of the files; past the room the files are not listed.
    std::size_t count = sortAliased();
    names.aliasCount = std::min(count, names.room);
    reserve(count + 3 * names.aliasCount);
    std::size_t own = 0;
    for (std::size_t i = 0; i < count; i++) {
        File& f = names.files[names.order[i].item];
        if (i >= names.room) {
            f.group = unlisted;
            names.skipped = true;
            continue;
        }
        // A new real base opens its own group; a second file of one base under one name, another.
        const File* previous = i > 0 ? &names.files[names.order[i - 1].item] : nullptr;
        const bool newBase = previous == nullptr || compareBases(*previous, f) != 0;
        if (newBase) own = newGroup(names.order[i].item, true);
        const bool split = !newBase && compareExtensions(*previous, f) == 0;
        f.group = static_cast<std::uint32_t>(split ? newGroup(names.order[i].item, false) : own);
    }

    // Groups by prefix, each prefix in the order the groups were made: the prefix in the key's
    // high six bytes, the group in its low two.
    for (std::size_t g = 0; g < names.groupCount; g++) {
        char prefix[aliasPrefixCapacity];
        groupPrefix(names.groups[g], prefix);
        names.order[g].head = (headOf(prefix, std::strlen(prefix), 0) & ~0xFFFFULL) | g;
    }
    std::sort(names.order, names.order + names.groupCount,
              [](const SortKey& a, const SortKey& b) { return a.head < b.head; });
    std::uint32_t next = 1;
    for (std::size_t i = 0; i < names.groupCount; i++) {
        bool samePrefix = i > 0 && (names.order[i - 1].head >> 16) == (names.order[i].head >> 16);
        std::size_t group = static_cast<std::size_t>(names.order[i].head & 0xFFFF);
        next = numberGroup(group, samePrefix ? next : 1) + 1;
        if (names.groups[group].own) insert(ownKey, group);
    }
    for (std::size_t i = 0; i < names.readCount; i++) indexNames(i);
}

bool dosNameOf(const char* real, bool known, char* dos) {
    // A file of the reading when no two 8.3 names of it differ only in case: its 8.3 name is its
    // own, and no alias can have taken it.
    if (known && !names.twins && isDosName(real)) {
        upperName(real, dos, dosNameCapacity);
        return true;
    }
    long file = fileOf(real);
    if (file < 0) {
        file = store(real);
        if (file < 0) {
            names.skipped = true;
            return false;
        }
        nameNewFile(static_cast<std::size_t>(file));
    }
    return dosOf(names.files[file], dos);
}

const char* aliasedName(const char* name) {
    if (std::strlen(name) >= dosNameCapacity) return nullptr;
    char folded[dosNameCapacity];
    upperName(name, folded, sizeof folded);
    long file = findText(dosKey, folded);
    return file >= 0 ? nameOf(names.files[file]) : nullptr;
}

bool holdsName(const char* real, const char* dos) {
    char listedAs[dosNameCapacity];
    return dosNameOf(real, false, listedAs) && std::strcmp(listedAs, dos) == 0;
}

bool namesHaveName(const char* dos) {
    return std::strlen(dos) < dosNameCapacity && (findText(nameKey, dos) >= 0 || findText(dosKey, dos) >= 0);
}

const char* listedName(const char* dos) {
    const long file = std::strlen(dos) < dosNameCapacity ? listedFile(dos) : -1;
    return file >= 0 ? nameOf(names.files[file]) : nullptr;
}

bool namesKnow(const char* real) { return fileOf(real) >= 0; }

std::size_t namesRead() { return names.readCount; }

const char* readName(std::size_t file) { return nameOf(names.files[file]); }

bool readDosName(std::size_t file, char* dos) { return dosOf(names.files[file], dos); }

bool namesSkipped() { return names.skipped; }

void namesFoldBases(bool fold) { names.foldBases = fold; }

void namesSetRoom(std::size_t files) { names.room = files == 0 || files > aliasRoom ? aliasRoom : files; }

}  // namespace platform
