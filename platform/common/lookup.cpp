// Names looked up for every system: a bare name turned into the real file it stands for (a DOS
// name through the view of the directory, directory.h), and the operations of platform/files.h
// that take a name: deleting, naming files to programs. Only the primitives of platform.h reach
// the system. No heap, no exceptions, no messages.

#include "platform/common/lookup.h"

#include <cstring>
#include <initializer_list>

#include "platform/common/directory.h"
#include "platform/common/dos_name.h"
#include "platform/common/name_view.h"
#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

// A listing of the current directory for the look-ups, open beside a walk.
unsigned char scanBuffer[65536];
Listing scanList = listing(scanBuffer, sizeof scanBuffer);

// What a bare name of the current directory reaches: its kind (kindNone for nothing) and its
// own spelling into spelling (lookupCapacity bytes).
FileKind spellingKind(const char* name, char* spelling, bool* hidden) {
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
            FileKind kind = entry.kind;
            if (kind == kindUnknown) lookedKind("", entry.name, &kind);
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
    const bool lowerCase = std::strcmp(name, upper) != 0;
    if (const char* real = aliasedName(upper)) return std::strcpy(out, real);
    if (namesTellAll()) {
        if (!namesHaveName(upper)) return nullptr;
        // Where case counts the file is the one of exactly this spelling, else the one listed.
        if (!namesIgnoreCase()) {
            const char* real = lowerCase && namesKnow(name) ? name : listedName(upper);
            return real != nullptr ? std::strcpy(out, real) : nullptr;
        }
    }
    char spelling[lookupCapacity];
    bool hidden = false;
    // The spelling the look found: the name itself where case counts, the directory's own where
    // the system finds a name regardless of case.
    if (lowerCase && spellingKind(name, spelling, &hidden) == kindFile) return std::strcpy(out, spelling);
    char lower[dosNameCapacity];
    lowerCopy(upper, lower);
    for (const char* tried : {upper, static_cast<const char*>(lower)}) {
        hidden = false;
        const FileKind kind = spellingKind(tried, spelling, &hidden);
        if (kind == kindFile && !hidden && holdsName(spelling, upper)) return std::strcpy(out, spelling);
    }
    // A mixed spelling is found only by a scan, which also finds an entry that is never listed (a
    // directory, a hidden file), so that its kind can be told.
    return scanForSpelling(name, upper, out) ? out : nullptr;
}

// word into out, with "." and the separator before it when it begins with "-".
int guarded(const char* word, char* out, std::size_t capacity) {
    const std::size_t guard = word[0] == '-' ? 2 : 0;
    const std::size_t length = std::strlen(word);
    if (guard + length + 1 > capacity) return errorNameTooLong();
    const char dotAndSeparator[] = {'.', dirSeparator()};
    std::memcpy(out, dotAndSeparator, guard);
    std::memcpy(out + guard, word, length + 1);
    return 0;
}

}  // namespace

const char* resolveName(const char* name, char* out) {
    const std::size_t length = std::strlen(name);
    if (length == 0 || length >= lookupCapacity || hasDirectoryPart(name)) return name;
    if (isDosName(name)) {
        char upper[dosNameCapacity];
        upperName(name, upper, sizeof upper);
        if (const char* real = walkEntryNamed(upper)) return std::strcpy(out, real);
        if (viewOfCurrent()) return listedFile(name, upper, out);
    }
    char spelling[lookupCapacity];
    bool hidden = false;
    if (spellingKind(name, spelling, &hidden) != kindNone) return name;
    return scanForSpelling(name, nullptr, out) ? out : name;
}

FileInfo fileInfo(const char* path) {
    char spelling[lookupCapacity];
    const char* real = resolveName(path, spelling);
    if (real == nullptr || path[0] == '\0') return FileInfo{kindNone, false};
    return programInfo(real);
}

int fileDeleteIfSame(const char* name, const FileIdentity& noted, bool* removed, char* kept,
                     std::size_t capacity) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    noteOwnChange();
    // A DOS name that names no file any more goes as it is: what has that spelling now is
    // another file, which the judge keeps.
    return fileRemoveIfSame(real != nullptr ? real : name, noted, removed, kept, capacity);
}

int fileArgument(const char* name, char* out, std::size_t capacity) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    // A DOS name that stands for no file goes as it is, so the decoder reports it missing.
    return guarded(real != nullptr ? real : name, out, capacity);
}

int decoderArgument(const char* name, char* out, std::size_t capacity) {
    char spelling[lookupCapacity];
    const char* real = resolveName(name, spelling);
    if (real == nullptr) return guarded(name, out, capacity);
    char word[pathCapacity];
    const int err = decoderSpelling(real, word, sizeof word);
    return err != 0 ? err : guarded(word, out, capacity);
}

}  // namespace platform
