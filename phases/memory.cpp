// The memory of a mailbox, in the user's state folder: one text file per directory, named by a
// hash of the directory's path and holding the directory's identity, so a memory never speaks
// for another directory. Its lines (numbers in hexadecimal, names as hexadecimal bytes):
//     zwirbelhut-memory 1
//     dir VOLUME FILE                                   the directory it belongs to
//     mail VOLUME FILE SIZE LASTWRITE                   a mail scanned, as it was then
//     done NAME LENGTH STAMP VOLUME FILE SIZE LASTWRITE a set decoded, and the file it wrote
//     wait NAME LENGTH STAMP FINGERPRINT                a set waiting, and its files then
//     end CHECKSUM                                      FNV-1a of every byte before this line
// Entries stand oldest first. A file that breaks any of this counts as no memory.

#include "phases/memory.h"

#include <cstring>

#include "base/console.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "platform/text_files.h"
#include "platform/text.h"

std::uint64_t fingerprintWithBytes(std::uint64_t sum, const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; i++) {
        sum ^= static_cast<unsigned char>(bytes[i]);
        sum *= 1099511628211ULL;
    }
    return sum;
}

namespace {

constexpr const char* memoryHeading = "zwirbelhut-memory 1";
constexpr std::uint16_t setSlot = 0x8000;  // a slot's mark for a set's written file

// The memory's parts of the run state.
MemoryState& memory = runState.memory;
MemoryTables& tables = runState.memoryTables;

void sayOnce(const char* message) {
    if (memory.said) return;
    memory.said = true;
    showMessage(message);
}

bool sameMail(const platform::FileIdentity& a, const platform::FileIdentity& b) {
    return platform::sameFileUnchanged(a, b);
}

bool sameSet(const SetKey& a, const SetKey& b) {
    return a.original.equals(b.original) && a.length == b.length && a.stamp == b.stamp &&
           a.stamped == b.stamped;
}

// ---- Reading -----------------------------------------------------------------------------

// Takes the next blank-separated field of the line as a hexadecimal number.
bool hexField(const char** at, std::uint64_t* value) {
    const char* p = *at;
    while (*p == ' ') p++;
    std::uint64_t v = 0;
    int digits = 0;
    for (; *p != '\0' && *p != ' '; p++, digits++) {
        const int d = platform::hexValue(*p);
        if (d < 0 || digits == 16) return false;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    *at = p;
    *value = v;
    return digits > 0;
}

bool nameField(const char** at, BoundedString<12>* name) {
    const char* p = *at;
    while (*p == ' ') p++;
    name->clear();
    for (; *p != '\0' && *p != ' '; p += 2) {
        const char pair[3] = {p[0], p[1] != '\0' ? p[1] : ' ', '\0'};
        const char* q = pair;
        std::uint64_t byte = 0;
        if (!hexField(&q, &byte) || q != pair + 2 || name->length() == name->capacity) return false;
        name->append(static_cast<char>(byte));
    }
    *at = p;
    return !name->empty();
}

bool identityFields(const char** at, platform::FileIdentity* id) {
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    if (!hexField(at, &id->volume) || !hexField(at, &id->file) || !hexField(at, &size) ||
        !hexField(at, &lastWrite)) {
        return false;
    }
    id->kind = platform::kindFile;
    id->size = static_cast<std::int64_t>(size);
    id->lastWrite = static_cast<platform::Moment>(lastWrite);
    return true;
}

bool keyFields(const char** at, SetKey* key) {
    std::uint64_t length = 0;
    std::uint64_t stamp = 0;
    if (!nameField(at, &key->original) || !hexField(at, &length) || !hexField(at, &stamp)) return false;
    key->length = static_cast<std::uint32_t>(length);
    // A stamp above 32 bits marks a set whose parts carry none.
    key->stamped = stamp <= 0xFFFFFFFFULL;
    key->stamp = key->stamped ? static_cast<std::uint32_t>(stamp) : 0;
    return length <= 0xFFFFFFFFULL;
}

// One line of the memory into the tables; false when it breaks the form.
bool takeLine(const char* line, bool* dirMatches) {
    const char* p = line;
    if (std::strncmp(line, "dir ", 4) == 0) {
        p += 4;
        std::uint64_t volume = 0;
        std::uint64_t file = 0;
        if (!hexField(&p, &volume) || !hexField(&p, &file) || *p != '\0') return false;
        *dirMatches = volume == memory.dir.volume && file == memory.dir.file;
        return true;
    }
    if (std::strncmp(line, "mail ", 5) == 0) {
        p += 5;
        MailMemory m{};
        if (!identityFields(&p, &m.identity) || *p != '\0' || memory.mailCount >= maxMemoryMails)
            return false;
        tables.mails[memory.mailCount++] = m;
        return true;
    }
    const bool done = std::strncmp(line, "done ", 5) == 0;
    if (!done && std::strncmp(line, "wait ", 5) != 0) return false;
    p += 5;
    SetMemory s{};
    s.decoded = done;
    if (!keyFields(&p, &s.key) || memory.setCount >= maxMemorySets) return false;
    if (done ? !identityFields(&p, &s.written) : !hexField(&p, &s.fingerprint)) return false;
    if (*p != '\0') return false;
    tables.sets[memory.setCount++] = s;
    return true;
}

// What reading the memory found besides 0 (the tables filled) and an error number.
constexpr int memoryBroken = -1;     // the file breaks the form
constexpr int memoryOfAnother = -2;  // whole, but of another directory once under this path

// 0 with the tables filled, memoryBroken, memoryOfAnother, or the error number of a read.
int readMemory(platform::TextFile* file) {
    std::uint64_t sum = fingerprintStart;
    bool dirMatches = false;
    bool headed = false;
    for (;;) {
        bool atEnd = false;
        int err = platform::textAtEnd(file, &atEnd);
        if (err != 0) return err;
        if (atEnd) return memoryBroken;
        char line[Text::capacity + 1];
        std::size_t length = 0;
        err = platform::textReadLine(file, line, sizeof line - 1, &length);
        if (err != 0) return err;
        line[length] = '\0';
        if (std::strncmp(line, "end ", 4) == 0) {
            const char* p = line + 4;
            std::uint64_t stated = 0;
            if (!headed || !hexField(&p, &stated) || *p != '\0' || stated != sum) return memoryBroken;
            return dirMatches ? 0 : memoryOfAnother;
        }
        sum = fingerprintWithBytes(fingerprintWithBytes(sum, line, length), "\n", 1);
        if (!headed) {
            if (std::strcmp(line, memoryHeading) != 0) return memoryBroken;
            headed = true;
            continue;
        }
        if (!takeLine(line, &dirMatches)) return memoryBroken;
    }
}

// ---- Writing -----------------------------------------------------------------------------

void flushOut() {
    if (memory.outLength == 0 || memory.writeError != 0) {
        memory.outLength = 0;
        return;
    }
    memory.writeError = platform::fileWrite(memory.handle, tables.out, memory.outLength);
    memory.outLength = 0;
}

void put(const char* text, std::size_t length) {
    if (memory.outLength + length > memoryWriteChunk) flushOut();
    std::memcpy(tables.out + memory.outLength, text, length);
    memory.outLength += length;
    memory.outSum = fingerprintWithBytes(memory.outSum, text, length);
}
void put(const char* text) { put(text, std::strlen(text)); }

void putHex(std::uint64_t value) {
    char digits[17];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    char field[18];
    field[0] = ' ';
    for (int i = 0; i < n; i++) field[1 + i] = digits[n - 1 - i];
    put(field, static_cast<std::size_t>(n) + 1);
}

void putName(const BoundedString<12>& name) {
    char field[2 * 12 + 1];
    field[0] = ' ';
    for (std::size_t i = 0; i < name.length(); i++) {
        const unsigned char c = static_cast<unsigned char>(name.at(i));
        field[1 + 2 * i] = "0123456789abcdef"[c >> 4];
        field[2 + 2 * i] = "0123456789abcdef"[c & 15];
    }
    put(field, 1 + 2 * name.length());
}

void putIdentity(const platform::FileIdentity& id) {
    putHex(id.volume);
    putHex(id.file);
    putHex(static_cast<std::uint64_t>(id.size));
    putHex(static_cast<std::uint64_t>(id.lastWrite));
}

void putKey(const SetKey& key) {
    putName(key.original);
    putHex(key.length);
    putHex(key.stamped ? key.stamp : 0x100000000ULL);
}

void putAll() {
    put(memoryHeading);
    put("\ndir");
    putHex(memory.dir.volume);
    putHex(memory.dir.file);
    put("\n");
    // A mail that a whole scan did not meet unchanged is gone or has changed; of the others the
    // newest are kept.
    std::uint32_t mails = 0;
    for (std::uint32_t i = 0; i < memory.mailCount; i++) mails += !memory.scanned || tables.mails[i].seen;
    for (std::uint32_t i = 0; i < memory.mailCount; i++) {
        if (memory.scanned && !tables.mails[i].seen) continue;
        if (mails-- > maxMemoryMails) continue;
        put("mail");
        putIdentity(tables.mails[i].identity);
        put("\n");
    }
    const std::uint32_t firstSet = memory.setCount > maxMemorySets ? memory.setCount - maxMemorySets : 0;
    for (std::uint32_t i = firstSet; i < memory.setCount; i++) {
        const SetMemory& s = tables.sets[i];
        put(s.decoded ? "done" : "wait");
        putKey(s.key);
        if (s.decoded) putIdentity(s.written);
        else putHex(s.fingerprint);
        put("\n");
    }
    const std::uint64_t sum = memory.outSum;
    put("end");
    putHex(sum);
    put("\n");
    flushOut();
}

// Makes room for one more entry in a full table by forgetting its oldest eighth.
template <typename Entry>
void makeRoom(Entry* table, std::uint32_t* count, std::uint32_t capacity) {
    if (*count < capacity) return;
    const std::uint32_t drop = capacity / 8;
    std::memmove(static_cast<void*>(table), static_cast<const void*>(table + drop),
                 (*count - drop) * sizeof(Entry));
    *count -= drop;
    memory.indexed = false;
}

// ---- The index of identities ---------------------------------------------------------------
// A scan asks about every file of the directory: the mails and the written files are found by
// their volume and file number in an open-addressed table, not by walking the tables.

std::uint32_t firstSlot(const platform::FileIdentity& id) {
    const std::uint64_t h = id.volume * 0x9E3779B97F4A7C15ULL ^ id.file * 0xC2B2AE3D27D4EB4FULL;
    return static_cast<std::uint32_t>((h >> 32) % memoryIndexSlots);
}

void indexAdd(const platform::FileIdentity& id, std::uint16_t value) {
    std::uint32_t slot = firstSlot(id);
    while (tables.slots[slot] != 0) slot = (slot + 1) % memoryIndexSlots;
    tables.slots[slot] = value;
}

void reindex() {
    std::memset(tables.slots, 0, sizeof tables.slots);
    for (std::uint32_t i = 0; i < memory.mailCount; i++)
        indexAdd(tables.mails[i].identity, static_cast<std::uint16_t>(1 + i));
    for (std::uint32_t i = 0; i < memory.setCount; i++) {
        if (tables.sets[i].decoded)
            indexAdd(tables.sets[i].written, static_cast<std::uint16_t>(setSlot + 1 + i));
    }
    memory.indexed = true;
}

// The mail of this identity, unchanged, or null; *written tells whether a decoded set's file has it.
MailMemory* lookUp(const platform::FileIdentity& id, bool* written) {
    if (!memory.indexed) reindex();
    *written = false;
    for (std::uint32_t slot = firstSlot(id); tables.slots[slot] != 0; slot = (slot + 1) % memoryIndexSlots) {
        const std::uint16_t v = tables.slots[slot];
        if ((v & setSlot) != 0) {
            const SetMemory& set = tables.sets[(v & ~setSlot) - 1];
            *written = *written || (set.decoded && sameMail(set.written, id));
        } else if (sameMail(tables.mails[v - 1].identity, id)) {
            return &tables.mails[v - 1];
        }
    }
    return nullptr;
}

SetMemory* findSet(const SetKey& key) {
    for (std::uint32_t i = memory.setCount; i > 0; i--) {
        if (sameSet(tables.sets[i - 1].key, key)) return &tables.sets[i - 1];
    }
    return nullptr;
}

// The set's entry, taken out of its place and put last, as the newest.
SetMemory* newestSet(const SetKey& key) {
    SetMemory* old = findSet(key);
    SetMemory entry{};
    if (old != nullptr) {
        entry = *old;
        const std::uint32_t at = static_cast<std::uint32_t>(old - tables.sets);
        std::memmove(static_cast<void*>(old), static_cast<const void*>(old + 1),
                     (memory.setCount - at - 1) * sizeof(SetMemory));
        memory.setCount--;
    }
    makeRoom(tables.sets, &memory.setCount, memorySetRoom);
    entry.key = key;
    tables.sets[memory.setCount] = entry;
    memory.changed = true;
    memory.indexed = false;
    return &tables.sets[memory.setCount++];
}

bool consulted() { return memory.usable && !runState.flags.decodeAll; }

}  // namespace

void reserveMemory() {
    // Writing the tables makes the system give them their pages now, not as entries come.
    std::memset(static_cast<void*>(&tables), 0, sizeof tables);
}

void loadMemory() {
    memory.indexed = false;
    memory.usable = false;
    // A trouble told once is told once for a whole watch.
    if (!runState.watch.laterBatch) memory.said = false;
    memory.changed = false;
    memory.scanned = false;
    memory.mailCount = 0;
    memory.setCount = 0;
    char folder[platform::pathCapacity];
    if (platform::stateFolder(folder, sizeof folder) != 0) {
        sayOnce(tr("Kein Ordner für das Gedächtnis von Zwirbelhut, es arbeitet diesmal ohne Gedächtnis."));
        return;
    }
    if (platform::fileIdentity(".", &memory.dir) != 0 || memory.dir.kind != platform::kindDirectory) return;
    // The file's name stands for the directory's path.
    const std::uint64_t key =
        fingerprintWithBytes(fingerprintStart, runState.workDir.c_str(), runState.workDir.length());
    char name[32] = "mailbox-";
    for (int i = 0; i < 16; i++) name[8 + i] = "0123456789abcdef"[(key >> (60 - 4 * i)) & 15];
    const char sep[2] = {platform::dirSeparator(), '\0'};
    if (!composePath(&memory.file, folder, sep, name, ".mem") ||
        !composePath(&memory.fresh, memory.file, ".new")) {
        sayOnce(tr("Kein Ordner für das Gedächtnis von Zwirbelhut, es arbeitet diesmal ohne Gedächtnis."));
        return;
    }
    memory.usable = true;
    platform::TextFile file{};
    const int err = platform::textOpen(memory.file.c_str(), &file);
    if (err == platform::errorNotFound()) return;
    int result = err != 0 ? err : readMemory(&file);
    if (err == 0) {
        const int closeErr = platform::textClose(&file);
        if (result == 0) result = closeErr;
    }
    if (result == 0) return;
    memory.mailCount = 0;
    memory.setCount = 0;
    // Rewritten at the end of this run, as far as it learns anything. The memory of a directory
    // that is gone is no trouble of this one's.
    memory.changed = true;
    if (result != memoryOfAnother)
        sayOnce(tr("Das Gedächtnis dieses Verzeichnisses ist unlesbar, Zwirbelhut beginnt es neu."));
}

void saveMemory() {
    if (!memory.usable || !memory.changed) return;
    memory.changed = false;
    // A file left by a run that ended half-way is of no use.
    platform::fileRemove(memory.fresh.c_str());
    memory.outLength = 0;
    memory.outSum = fingerprintStart;
    memory.writeError = platform::fileCreate(memory.fresh.c_str(), &memory.handle);
    if (memory.writeError == 0) {
        putAll();
        if (memory.writeError == 0) memory.writeError = platform::fileCommit(memory.handle);
        const int closeErr = platform::fileClose(memory.handle);
        if (memory.writeError == 0) memory.writeError = closeErr;
        if (memory.writeError == 0)
            memory.writeError = platform::fileReplace(memory.fresh.c_str(), memory.file.c_str());
        if (memory.writeError != 0) platform::fileRemove(memory.fresh.c_str());
    }
    if (memory.writeError != 0) {
        sayOnce(tr(
            "Das Gedächtnis dieses Verzeichnisses lässt sich nicht schreiben, Zwirbelhut arbeitet ohne es weiter."));
    }
}

void noteWholeScan() { memory.scanned = true; }

KnownFile knownFile(const platform::FileIdentity& file) {
    bool written = false;
    MailMemory* mail = lookUp(file, &written);
    if (mail != nullptr) {
        mail->seen = true;
        return consulted() ? knownMail : unknownFile;
    }
    // A file an earlier decode wrote, as it wrote it, holds no mail; once changed it is read.
    return written && consulted() ? knownDecoded : unknownFile;
}

void rememberMail(const platform::FileIdentity& mail) {
    if (!memory.usable) return;
    bool written = false;
    MailMemory* known = lookUp(mail, &written);
    if (known != nullptr) {
        known->seen = true;
        return;
    }
    if (memory.mailCount >= memoryMailRoom) return;
    tables.mails[memory.mailCount] = MailMemory{mail, true};
    if (memory.indexed) indexAdd(mail, static_cast<std::uint16_t>(1 + memory.mailCount));
    memory.mailCount++;
    memory.changed = true;
}

bool setDecodedBefore(const SetKey& set) {
    if (!consulted() || !set.stamped) return false;
    const SetMemory* s = findSet(set);
    return s != nullptr && s->decoded;
}

void rememberDecoded(const SetKey& set, const platform::FileIdentity& written) {
    if (!memory.usable || !set.stamped) return;
    SetMemory* s = newestSet(set);
    s->decoded = true;
    s->written = written;
}

void rememberWaiting(const SetKey& set, std::uint64_t fingerprint) {
    if (!memory.usable || !set.stamped) return;
    const SetMemory* old = findSet(set);
    if (old != nullptr && !old->decoded && old->fingerprint == fingerprint) return;
    SetMemory* s = newestSet(set);
    s->decoded = false;
    s->fingerprint = fingerprint;
}

bool waitingSetChanged(const SetKey& set, std::uint64_t fingerprint) {
    if (!consulted() || !set.stamped) return false;
    const SetMemory* s = findSet(set);
    return s != nullptr && !s->decoded && s->fingerprint != fingerprint;
}

bool waitingUnchanged(const SetKey& set, std::uint64_t fingerprint) {
    if (!consulted() || !set.stamped) return false;
    const SetMemory* s = findSet(set);
    return s != nullptr && !s->decoded && s->fingerprint == fingerprint;
}

bool mayWaitFor(const BoundedString<12>& original) {
    if (!consulted()) return false;
    for (std::uint32_t i = 0; i < memory.setCount; i++) {
        if (!tables.sets[i].decoded && tables.sets[i].key.original.equals(original)) return true;
    }
    return false;
}

std::uint64_t fingerprintWith(std::uint64_t fingerprint, std::uint32_t index,
                              const platform::FileIdentity& file) {
    const std::uint64_t fields[5] = {index, file.volume, file.file, static_cast<std::uint64_t>(file.size),
                                     static_cast<std::uint64_t>(file.lastWrite)};
    return fingerprintWithBytes(fingerprint, reinterpret_cast<const char*>(fields), sizeof fields);
}
