// The files of a directory as the program sees them, for every system: the DOS names of the
// directory (name_view.h), read once per run when the first walk or look-up meets it; walks
// that deliver every regular, non-hidden file under its DOS name, in the directory's own order;
// bare names turned back into their real files; deleting, naming files to programs and running
// them. Only the primitives of platform.h reach the system. No heap, no exceptions, no messages.
//
// Changes while a walk is open, one design for every system: the program counts the changes it
// makes itself (a deletion, a program run). An entry the listing read from the system before
// the latest such change may be gone since, so it is looked at again before it is delivered
// (only when it would be delivered). Names made by others are told by the backend's watch,
// asked once per read of the listing (per entry where the backend cannot tell its reads); until
// it says nothing was made, a file of the reading is taken as known and needs no look at its
// spellings. While the watch says that no name has been made or deleted since the reading, what
// the reading saw is what the directory holds: an entry read before a change of this program
// needs no look, a look-up by DOS name is answered by the names alone, and a walk begun before
// any change of this program delivers the files of the reading without reading the directory.

#include <cstring>

#include "platform/common/dos_name.h"
#include "platform/common/lookup.h"
#include "platform/common/name_view.h"
#include "platform/files.h"

namespace platform {

namespace {

constexpr std::size_t wildcardCapacity = 64;

// The walk's listing. Its buffer holds a directory of some 40,000 entries whole, so that the
// reading that makes the names and the walk after it read it once where the backend can.
constexpr std::size_t walkBytes = std::size_t{2} << 20;
unsigned char walkBuffer[walkBytes];
Listing walkList = listing(walkBuffer, walkBytes);
// A listing of the current directory for look-ups, open beside a walk.
unsigned char scanBuffer[65536];
Listing scanList = listing(scanBuffer, sizeof scanBuffer);

bool walkOpen = false;
int walkFailure = 0;  // the error of a listing read that ended the walk early
// The walk delivers the files of the reading (replayAt the next of them), not a listing. All of
// them count as one read from the system before the walk began, so a change of this program
// makes every entry after it stale.
bool replaying = false;
std::size_t replayAt = 0;
char walkDir[pathCapacity];
char wildcard[wildcardCapacity];
// The walk's directory is the current one, so its bare names are the logic's bare names.
bool walkInCurrent = false;
// The latest delivered entry, so looking it up needs no look at the directory.
bool haveCurrent = false;
char currentDos[dosNameCapacity];
char currentReal[lookupCapacity];

unsigned long changes = 0;        // changes this program has made to directories
unsigned long changesAtWalk = 0;  // at the walk's start
unsigned long staleUpTo = 0;      // entries of the walk's reads up to this one predate a change
unsigned long askedRead = 0;      // the walk's read after which the watch was last asked
bool asked = false;

// The directory the DOS names are of.
struct NamedDirectory {
    bool valid;
    std::uint64_t volume;
    std::uint64_t file;
    unsigned long changes;  // changes at the reading
    bool made;              // a name may have been made in it since the reading
    bool others;            // the reading saw an entry of an 8.3 name that is not named
                            // (a directory, a hidden file)
    bool looked;            // the reading looked at an entry of a kind its listing did not tell
    int report;             // the watch's latest report on it (it only ever gets worse)
    unsigned long quietAt;  // changes when the watch last said quiet, plus one; 0: never
};
NamedDirectory named;
char pathScratch[pathCapacity + lookupCapacity];

// The walk's read from the system that the latest entry came from.
unsigned long walkRead() { return replaying ? 1 : walkList.reads; }

void noteChange() {
    changes++;
    if (walkOpen) staleUpTo = walkRead();
}

// dir (as listOpen takes it) followed by tail, in pathScratch; null when it does not fit.
const char* inDir(const char* dir, const char* tail) {
    const std::size_t dirLength = std::strlen(dir);
    const std::size_t tailLength = std::strlen(tail);
    if (dirLength + tailLength + 1 > sizeof pathScratch) return nullptr;
    std::memcpy(pathScratch, dir, dirLength);
    std::memcpy(pathScratch + dirLength, tail, tailLength + 1);
    return pathScratch;
}

// The kind of the entry real of dir, looked at; kindNone for a hidden one.
int lookedKind(const char* dir, const char* real) {
    const char* path = inDir(dir, real);
    char spelling[lookupCapacity];
    EntryLook look{};
    if (path == nullptr || entryLook(path, &look, spelling, sizeof spelling) != 0 || look.hidden)
        return kindNone;
    return look.kind;
}

// An entry that may be named: not hidden, and a regular file as far as the listing tells.
bool mayBeListed(const ListEntry& entry) {
    return !entry.hidden && (entry.kind == kindFile || entry.kind == kindUnknown);
}

// The named directory is still there, so no other directory can have taken its identity.
bool stillNamed() {
    named.report = watchReport();
    return named.report != watchGone;
}

// The names are of the directory of this identity, and no other directory can have taken it.
bool sameDirectory(const FileIdentity& id) {
    return named.valid && named.volume == id.volume && named.file == id.file && stillNamed();
}

// True when the watch has seen no name made or deleted in the named directory since the reading,
// asked again only after a change of this program.
bool quietSinceChange() {
    if (named.report != watchQuiet) return false;
    if (named.quietAt == changes + 1) return true;
    named.report = watchReport();
    if (named.report != watchQuiet) return false;
    named.quietAt = changes + 1;
    return true;
}

// True when the names alone tell what an 8.3 name of the named directory reaches: nothing has
// been made or deleted in it since the reading (as the latest report says), the reading gave
// every entry of an 8.3 name a name, and every file it saw is held.
bool namesTellAll() { return named.report == watchQuiet && !named.others && !namesSkipped(); }

// The identity of the directory dir names.
int directoryIdentity(const char* dir, FileIdentity* id) {
    const char* path = inDir(dir, ".");
    if (path == nullptr) return errorNameTooLong();
    int err = fileIdentity(path, id);
    if (err == 0 && id->kind != kindDirectory) err = errorNotFound();
    return err;
}

// Makes the DOS names those of the directory open in list (dir names it, id is its identity),
// reading it; the listing ends rewound. The watch is set before the reading, so that no change
// after it goes unreported. 0, or the error number of the reading (then no names hold).
int readNames(Listing* list, const char* dir, const FileIdentity& id) {
    named.valid = false;
    watchStart(dir);
    namesFoldBases(namesIgnoreCase());
    namesReset();
    ListEntry entry{};
    int err = 0;
    bool others = false;
    bool looked = false;
    while (listNext(list, &entry, &err)) {
        looked = looked || (mayBeListed(entry) && entry.kind != kindFile);
        if (mayBeListed(entry) && (entry.kind == kindFile || lookedKind(dir, entry.name) == kindFile)) {
            namesNote(entry.name);
        } else if (isDosName(entry.name)) {
            others = true;
        }
    }
    if (err == 0) err = listRewind(list);
    if (err != 0) return err;
    namesSettle();
    named.valid = true;
    named.volume = id.volume;
    named.file = id.file;
    named.changes = changes;
    named.made = false;
    named.others = others;
    named.looked = looked;
    named.quietAt = 0;
    named.report = watchReport();
    return 0;
}

// True when the DOS names are those of the current directory, reading it when they are not yet,
// unless a walk of another directory is open.
bool namesOfCurrentDirectory() {
    // A walk's names are of its directory, which was the current one when the walk began.
    if (walkOpen) return walkInCurrent && stillNamed();
    FileIdentity id{};
    if (directoryIdentity("", &id) != 0) return false;
    if (sameDirectory(id)) return true;
    if (walkOpen || listOpen(&scanList, "") != 0) return false;
    int err = readNames(&scanList, "", id);
    listClose(&scanList);
    return err == 0;
}

// ASCII case folding, the only folding DOS names need.
char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Copies name with its ASCII letters folded; true when the copy differs from name.
bool foldedCopy(const char* name, char* out, bool toUpper) {
    bool differs = false;
    std::size_t i = 0;
    for (; name[i] != '\0'; i++) {
        out[i] = toUpper ? upperChar(name[i]) : lowerChar(name[i]);
        differs = differs || out[i] != name[i];
    }
    out[i] = '\0';
    return differs;
}

bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (upperChar(*a) != upperChar(*b)) return false;
    }
    return *a == *b;
}

bool hasLowerCase(const char* name) {
    for (; *name != '\0'; name++) {
        if (*name >= 'a' && *name <= 'z') return true;
    }
    return false;
}

// What a bare name of the current directory reaches: its kind (kindNone for nothing) and its
// own spelling into spelling (lookupCapacity bytes).
int spellingKind(const char* name, char* spelling, bool* hidden) {
    EntryLook look{};
    if (entryLook(name, &look, spelling, lookupCapacity) != 0) return kindNone;
    *hidden = look.hidden;
    return look.kind;
}

// A case-insensitive match of name in the current directory. With listed null: the match that
// comes first in byte order, so the answer does not hang on the directory's own order. With
// listed (an upper-case DOS name): the regular file listed under it, else an entry of another
// kind (a directory, say) so that its kind can be told. False when there is none.
bool scanForSpelling(const char* name, const char* listed, char* out) {
    if (listOpen(&scanList, "") != 0) return false;
    bool found = false;
    bool holder = false;
    ListEntry entry{};
    int err = 0;
    while (listNext(&scanList, &entry, &err)) {
        if (holder || !sameIgnoringCase(entry.name, name)) continue;
        if (listed != nullptr) {
            int kind = entry.kind == kindUnknown ? lookedKind("", entry.name) : entry.kind;
            if (kind == kindFile && !entry.hidden) {
                if (!holdsName(entry.name, listed)) continue;
                holder = true;
            } else if (found) {
                continue;
            }
        } else if (found && std::strcmp(entry.name, out) >= 0) {
            continue;
        }
        std::strcpy(out, entry.name);
        found = true;
    }
    listClose(&scanList);
    return found;
}

// The file listed under the 8.3 name (upper, its upper-case form): an alias's file, else the
// regular file that holds the name, tried in upper case, in lower case, then by a scan. An entry
// of another kind in one of these spellings when no regular file holds it. Null for none.
const char* listedFile(const char* name, const char* upper, char* out) {
    if (const char* real = aliasedName(upper)) {
        std::strcpy(out, real);
        return out;
    }
    if (namesTellAll()) {
        if (!namesHaveName(upper)) return nullptr;
        // Where case counts the file is the one of exactly this spelling, else the one listed.
        if (!namesIgnoreCase()) {
            const char* real = hasLowerCase(name) && namesKnow(name) ? name : listedName(upper);
            if (real == nullptr) return nullptr;
            std::strcpy(out, real);
            return out;
        }
    }
    char spelling[lookupCapacity];
    bool hidden = false;
    // The spelling the look found: the name itself where case counts, the directory's own where
    // the system finds a name regardless of case.
    if (hasLowerCase(name) && spellingKind(name, spelling, &hidden) == kindFile) {
        std::strcpy(out, spelling);
        return out;
    }
    char other[lookupCapacity];
    other[0] = '\0';
    char lower[dosNameCapacity];
    foldedCopy(upper, lower, false);
    const char* const spellings[2] = {upper, lower};
    for (const char* tried : spellings) {
        hidden = false;
        int kind = spellingKind(tried, spelling, &hidden);
        if (kind == kindFile && !hidden && holdsName(spelling, upper)) {
            std::strcpy(out, spelling);
            return out;
        }
        // An entry that is never listed (a directory, a hidden file) is found so that its kind
        // can be told.
        if ((kind != kindNone && kind != kindFile) || (kind == kindFile && hidden)) {
            if (other[0] == '\0') std::strcpy(other, spelling);
        }
    }
    // A mixed spelling is found only by a scan, which also finds an entry of another kind.
    if (scanForSpelling(name, upper, out)) return out;
    if (other[0] == '\0') return nullptr;
    std::strcpy(out, other);
    return out;
}

// word into out, with "." and the separator before it when it begins with "-".
int guarded(const char* word, char* out, std::size_t capacity) {
    const bool guard = word[0] == '-';
    const std::size_t length = std::strlen(word);
    if ((guard ? 2 : 0) + length + 1 > capacity) return errorNameTooLong();
    std::size_t at = 0;
    if (guard) {
        out[at++] = '.';
        out[at++] = dirSeparator();
    }
    std::memcpy(out + at, word, length + 1);
    return 0;
}

// True when c alone gives a name a directory part.
bool isSeparator(char c) {
    const char one[2] = {c, '\0'};
    return hasDirectoryPart(one);
}

}  // namespace

const char* resolveName(const char* name, char* out) {
    std::size_t length = std::strlen(name);
    if (length == 0 || length >= lookupCapacity || hasDirectoryPart(name)) return name;
    if (isDosName(name)) {
        char upper[dosNameCapacity];
        upperName(name, upper, sizeof upper);
        // The walk's entry, under the name the walk delivered it by: no look at all.
        if (haveCurrent && walkInCurrent && std::strcmp(upper, currentDos) == 0) {
            std::strcpy(out, currentReal);
            return out;
        }
        if (namesOfCurrentDirectory()) return listedFile(name, upper, out);
    }
    char spelling[lookupCapacity];
    bool hidden = false;
    if (spellingKind(name, spelling, &hidden) != kindNone) return name;
    if (foldedCopy(name, out, false) && spellingKind(out, spelling, &hidden) != kindNone) return out;
    if (foldedCopy(name, out, true) && spellingKind(out, spelling, &hidden) != kindNone) return out;
    return scanForSpelling(name, nullptr, out) ? out : name;
}

FileInfo fileInfo(const char* path) {
    char spelling[lookupCapacity];
    const char* real = resolveName(path, spelling);
    if (real == nullptr || path[0] == '\0') return FileInfo{kindNone, false};
    return programInfo(real);
}

int fileDelete(const char* name) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    if (real == nullptr) return errorNotFound();
    noteChange();
    return fileRemove(real);
}

int fileDeleteIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    if (real == nullptr) {
        *removed = false;
        if (capacity > 0) kept[0] = '\0';
        return 0;
    }
    noteChange();
    return fileRemoveIfSame(real, noted, removed, kept, capacity);
}

int fileArgument(const char* name, char* out, std::size_t capacity) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    // A DOS name that stands for no file goes as it is, so the decoder reports it missing.
    return guarded(real != nullptr ? real : name, out, capacity);
}

int decoderArgument(const char* name, bool wholeSet, char* out, std::size_t capacity) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    if (real == nullptr) return guarded(name, out, capacity);
    char word[pathCapacity];
    int err = decoderSpelling(real, wholeSet, word, sizeof word);
    if (err != 0) return err;
    return guarded(word, out, capacity);
}

int runProgram(const char* path, const char* const* argv, ProgramResult* result) {
    noteChange();
    return programRunWait(path, argv, result);
}

int walkStart(const char* pattern) {
    walkEnd();
    walkFailure = 0;
    const char* wild = pattern;
    for (const char* p = pattern; *p != '\0'; p++) {
        if (isSeparator(*p)) wild = p + 1;
    }
    const std::size_t dirLength = static_cast<std::size_t>(wild - pattern);
    if (dirLength >= sizeof walkDir || std::strlen(wild) >= sizeof wildcard) return errorNameTooLong();
    std::memcpy(walkDir, pattern, dirLength);
    walkDir[dirLength] = '\0';
    std::strcpy(wildcard, wild);
    int err = listOpen(&walkList, walkDir);
    if (err != 0) return err;
    FileIdentity id{};
    err = directoryIdentity(walkDir, &id);
    if (err != 0) {
        listClose(&walkList);
        return err;
    }
    walkInCurrent = dirLength == 0;
    if (!walkInCurrent) {
        FileIdentity current{};
        walkInCurrent = directoryIdentity("", &current) == 0 && sameFile(current, id);
    }
    if (!sameDirectory(id)) {
        err = readNames(&walkList, walkDir, id);
        if (err != 0) {
            listClose(&walkList);
            return err;
        }
    }
    // Nothing made or deleted since the reading, by this program or (as the watch says) by
    // another: what the reading saw is what a listing would give.
    replaying = !named.looked && named.changes == changes && named.report == watchQuiet;
    replayAt = 0;
    if (replaying) listClose(&walkList);
    walkOpen = true;
    changesAtWalk = changes;
    staleUpTo = 0;
    asked = false;
    return 0;
}

namespace {

// The walk's next entry that may be named, with its DOS name where the reading gave it already
// (else dos is empty): from the reading while replaying, else from the listing. False at the end.
bool nextEntry(ListEntry* entry, char* dos) {
    dos[0] = '\0';
    if (replaying) {
        while (replayAt < namesRead()) {
            const std::size_t file = replayAt++;
            if (!readDosName(file, dos)) continue;
            *entry = ListEntry{readName(file), kindFile, false, walkRead()};
            return true;
        }
        return false;
    }
    int err = 0;
    while (listNext(&walkList, entry, &err)) {
        if (mayBeListed(*entry)) return true;
    }
    walkFailure = err;
    return false;
}

}  // namespace

int walkError() { return walkFailure; }

bool walkNext(char* name, std::size_t capacity) {
    if (!walkOpen) return false;
    ListEntry entry{};
    char dos[dosNameCapacity];
    while (nextEntry(&entry, dos)) {
        const char* real = entry.name;
        if (dos[0] == '\0') {
            // A file that was there at the reading needs no look at its spellings; a file made
            // since may need one. Which of the two it is matters only when it is listed.
            const bool known = isDosName(real) && !named.made && named.changes == changes;
            if (!dosNameOf(real, known, dos) || !matchDosPattern(wildcard, dos)) continue;
            if (known && (entry.read == 0 || !asked || entry.read != askedRead)) {
                asked = true;
                askedRead = entry.read;
                if (watchReport() != watchQuiet) named.made = true;
            }
            if (named.made && known && (!dosNameOf(real, false, dos) || !matchDosPattern(wildcard, dos)))
                continue;
        } else if (!matchDosPattern(wildcard, dos)) {
            continue;
        }
        const bool stale =
            changes != changesAtWalk && (entry.read == 0 || entry.read <= staleUpTo) && !quietSinceChange();
        if ((stale || entry.kind == kindUnknown) && lookedKind(walkDir, real) != kindFile) continue;
        upperName(dos, name, capacity);
        std::strcpy(currentDos, dos);
        std::strcpy(currentReal, real);
        haveCurrent = true;
        return true;
    }
    return false;
}

void walkEnd() {
    listClose(&walkList);
    walkOpen = false;
    replaying = false;
    haveCurrent = false;
}

bool walkSkippedNames() { return namesSkipped(); }

void namesForget() {
    walkEnd();
    named.valid = false;
}

}  // namespace platform
