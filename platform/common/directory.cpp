// The one view of the directory a run works in, for every system: everything known of it, kept
// in one struct for the whole run, and the walks over it. Only the primitives of platform.h reach
// the system. No heap, no exceptions, no messages.
//
// The divisions of the view, in the order of this file (keep it):
//   1. The directory: which one the names are of (its identity; "" is the current one, which the
//      system holds for the run).
//   2. The reading: every regular, non-hidden file noted into the DOS names (name_view.h), the
//      watch set first, so that no change after it goes unreported, and trusted only where it
//      sees every change (watchSeesAll). The names given hold for the rest of the run, whatever
//      is reported later (an overflow of the reports included).
//   3. This program's changes: a count of its deletions and of the programs it ran.
//   4. The watch's report: quiet while nothing has been made or deleted since the reading; asked
//      again only while quiet, as a report never gets better.
//   5. The open walk, under one rule: while neither this program nor the watch reports a change
//      since the reading, a walk delivers the reading; otherwise it lists the directory again.
//      An entry is looked at before it is delivered where a change since the walk began may
//      concern it (a change of this program's, unless the watch still says that nothing changed
//      at all), and where its listing does not tell its kind (a link).
// The look-ups by name (lookup.cpp) ask the view through directory.h.

#include "platform/common/directory.h"

#include <cstring>

#include "platform/common/dos_name.h"
#include "platform/common/lookup.h"
#include "platform/common/name_view.h"
#include "platform/files.h"
#include "platform/path_parts.h"

namespace platform {

namespace {

constexpr std::size_t wildcardCapacity = 64;

// The walk's listing reads this much at once; the reading uses it too, before the walk lists.
unsigned char listBuffer[(std::size_t{256} << 10) + 64];

struct Walk {
    bool open;
    bool replaying;         // delivers the files of the reading, not a listing
    std::size_t next;       // the reading's next file while replaying
    unsigned long changes;  // this program's changes when the walk began
    int failure;            // the error of a listing read that ended the walk early
    char wildcard[wildcardCapacity];
    bool delivered;             // the latest entry, so that looking it up needs no look:
    char dos[dosNameCapacity];  // its DOS name
    char real[lookupCapacity];  // its real name
    Listing list = listing(listBuffer, sizeof listBuffer);  // the listing while not replaying
};

struct View {
    // 1. The directory.
    bool valid;            // the names are of a directory
    bool current;          // ... of the current one, so its bare names are the logic's
    std::uint64_t volume;  // its identity
    std::uint64_t file;
    char dir[pathCapacity];  // as listOpen takes it
    bool trusted;            // its watch sees every change of it
    // 2. The reading.
    bool others;  // it saw an entry of an 8.3 name that is not named (a directory, a hidden file)
    bool looked;  // it looked at an entry of a kind its listing did not tell
    // 3. This program's changes.
    unsigned long changes;  // so far
    unsigned long readAt;   // at the reading
    // 4. The watch's latest report.
    int report;
    unsigned long quietAt;  // changes when it last said quiet, plus one; 0: never
    // 5. The open walk.
    Walk walk;
};

View view{};
char pathScratch[pathCapacity + lookupCapacity];

// ---- 1. The directory ---------------------------------------------------------------------

// dir (as listOpen takes it) followed by tail, in pathScratch; null when it does not fit.
const char* inDir(const char* dir, const char* tail) {
    const std::size_t dirLength = std::strlen(dir);
    const std::size_t tailLength = std::strlen(tail);
    if (dirLength + tailLength + 1 > sizeof pathScratch) return nullptr;
    std::memcpy(pathScratch, dir, dirLength);
    std::memcpy(pathScratch + dirLength, tail, tailLength + 1);
    return pathScratch;
}

int directoryIdentity(const char* dir, FileIdentity* id) {
    const char* path = inDir(dir, ".");
    if (path == nullptr) return errorNameTooLong();
    int err = fileIdentity(path, id);
    if (err == 0 && id->kind != kindDirectory) err = errorNotFound();
    return err;
}

// The names are of the directory of this identity. One that went may have handed its identity on
// (never the one the run works in: the system holds that).
bool holds(const FileIdentity& id) {
    return view.valid && view.volume == id.volume && view.file == id.file && watchReport() != watchGone;
}

}  // namespace

int lookedKind(const char* dir, const char* real, FileKind* kind) {
    *kind = kindNone;
    const char* path = inDir(dir, real);
    if (path == nullptr) return errorNameTooLong();
    char spelling[lookupCapacity];
    EntryLook look{};
    const int err = entryLook(path, &look, spelling, sizeof spelling);
    if (err == 0 && !look.hidden) *kind = look.kind;
    return err;
}

// ---- 2. The reading -----------------------------------------------------------------------

namespace {

// An entry that may be named: not hidden, and a regular file as far as the listing tells.
bool mayBeListed(const ListEntry& entry) {
    return !entry.hidden && (entry.kind == kindFile || entry.kind == kindUnknown);
}

// Makes the DOS names those of the directory open in list, reading it to its end; closes list.
// 0, or the error number of the reading (then no names hold).
int readView(Listing* list, const char* dir, bool current) {
    view.valid = false;
    watchStart(dir);
    namesFoldBases(namesIgnoreCase());
    namesReset();
    ListEntry entry{};
    int err = 0;
    view.others = false;
    view.looked = false;
    while (err == 0 && listNext(list, &entry, &err)) {
        const bool unknown = mayBeListed(entry) && entry.kind != kindFile;
        view.looked = view.looked || unknown;
        FileKind kind = entry.kind;
        const int looked = unknown ? lookedKind(dir, entry.name, &kind) : 0;
        // The machine failing ends the reading; an entry whose look fails otherwise is named all
        // the same, so that its open tells what is wrong.
        if (errorOfTheMachine(looked)) err = looked;
        if (mayBeListed(entry) && (looked != 0 || kind == kindFile)) {
            namesNote(entry.name);
        } else if (isDosName(entry.name)) {
            view.others = true;
        }
    }
    listClose(list);
    if (err != 0) return err;
    namesSettle();
    view.valid = true;
    view.readAt = view.changes;
    view.trusted = current && watchSeesAll();
    view.report = view.trusted ? watchReport() : watchNames;
    view.quietAt = 0;
    return 0;
}

// Makes the view that of dir (as listOpen takes it), reading it where the names are of another
// directory. 0, or the error number of the look or the reading.
int viewOf(const char* dir, bool current) {
    FileIdentity id{};
    int err = directoryIdentity(dir, &id);
    if (err != 0 || !holds(id)) {
        // Where the directory cannot be read, the listing's error tells best why.
        const int listed = listOpen(&view.walk.list, dir);
        if (listed != 0 || err != 0) listClose(&view.walk.list);
        if (listed != 0 || err != 0) return listed != 0 ? listed : err;
        err = readView(&view.walk.list, dir, current);
        if (err != 0) return err;
    }
    view.current = current;
    std::strcpy(view.dir, dir);
    view.volume = id.volume;
    view.file = id.file;
    return 0;
}

}  // namespace

// A walk's names are of its directory.
bool viewOfCurrent() { return view.walk.open ? view.current : viewOf("", true) == 0; }

// ---- 3. This program's changes ------------------------------------------------------------

void noteOwnChange() { view.changes++; }

int runProgram(const char* path, const char* const* argv, ProgramResult* result) {
    noteOwnChange();
    return programRunWait(path, argv, result);
}

// ---- 4. The watch's report ----------------------------------------------------------------

namespace {

bool quiet() {
    if (view.report == watchQuiet) view.report = watchReport();
    if (view.report == watchQuiet) view.quietAt = view.changes + 1;
    return view.report == watchQuiet;
}

// Quiet, asked again only after a change of this program's: a walk asks it per entry.
bool quietSinceChange() { return view.report == watchQuiet && (view.quietAt == view.changes + 1 || quiet()); }

// Nothing has changed since the reading: a listing would give what the reading saw.
bool fresh() { return view.trusted && !view.looked && view.changes == view.readAt && quiet(); }

}  // namespace

bool namesTellAll() { return quiet() && !view.others && !namesSkipped(); }

// ---- 5. The open walk ---------------------------------------------------------------------

namespace {

// The walk's next entry that may be named, and its DOS name: from the reading while replaying,
// else from the listing. False at the end.
bool nextEntry(ListEntry* entry, char* dos) {
    Walk& w = view.walk;
    if (w.replaying) {
        while (w.next < namesRead()) {
            const std::size_t file = w.next++;
            if (!readDosName(file, dos)) continue;
            *entry = ListEntry{readName(file), kindFile, false};
            return true;
        }
        return false;
    }
    while (listNext(&w.list, entry, &w.failure)) {
        if (mayBeListed(*entry) && dosNameOf(entry->name, false, dos)) return true;
    }
    return false;
}

}  // namespace

const char* walkEntryNamed(const char* dos) {
    const Walk& w = view.walk;
    return w.open && w.delivered && view.current && std::strcmp(dos, w.dos) == 0 ? w.real : nullptr;
}

int walkStart(const char* pattern) {
    walkEnd();
    Walk& w = view.walk;
    // The pattern's directory, and its wildcard.
    const char* wild = lastPart(pattern);
    const auto dirLength = static_cast<std::size_t>(wild - pattern);
    if (dirLength >= pathCapacity || std::strlen(wild) >= wildcardCapacity) return errorNameTooLong();
    char dir[pathCapacity];
    std::memcpy(dir, pattern, dirLength);
    dir[dirLength] = '\0';
    std::strcpy(w.wildcard, wild);
    FileIdentity id{};
    FileIdentity here{};
    const bool current = dirLength == 0 || (directoryIdentity(dir, &id) == 0 &&
                                            directoryIdentity("", &here) == 0 && sameFile(here, id));
    int err = viewOf(current ? "" : dir, current);
    w.replaying = err == 0 && fresh();
    if (err == 0 && !w.replaying) err = listOpen(&w.list, view.dir);
    if (err != 0) return err;
    w.open = true;
    w.next = 0;
    w.changes = view.changes;
    w.failure = 0;
    return 0;
}

bool walkNext(char* name, std::size_t capacity) {
    Walk& w = view.walk;
    if (!w.open) return false;
    ListEntry entry{};
    char dos[dosNameCapacity];
    while (nextEntry(&entry, dos)) {
        if (!matchDosPattern(w.wildcard, dos)) continue;
        const bool changed = view.changes != w.changes && !quietSinceChange();
        if (changed || entry.kind == kindUnknown) {
            FileKind kind = kindNone;
            const int err = lookedKind(view.dir, entry.name, &kind);
            // The machine failing ends the walk; any other failed look delivers the name, so
            // that its open tells what is wrong.
            if (err != 0 && errorOfTheMachine(err)) {
                w.failure = err;
                return false;
            }
            if (err == 0 && kind != kindFile) continue;
        }
        upperName(dos, name, capacity);
        std::strcpy(w.dos, dos);
        std::strcpy(w.real, entry.name);
        w.delivered = true;
        return true;
    }
    return false;
}

int walkError() { return view.walk.failure; }

void walkEnd() {
    listClose(&view.walk.list);
    view.walk.open = false;
    view.walk.delivered = false;
}

bool walkSkippedNames() { return namesSkipped(); }

void namesForget() {
    walkEnd();
    view.valid = false;
}

}  // namespace platform
