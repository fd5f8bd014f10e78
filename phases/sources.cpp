// Noted sources and the watch on the decoded file, over their tables in the run state.

#include "phases/sources.h"

#include <cstring>

#include "base/console.h"
#include "base/end.h"
#include "base/translate.h"
#include "base/run_state.h"
#include "decoder/contract.h"
#include "decoder/links.h"
#include "phases/decode_log.h"
#include "phases/header_reads.h"
#include "phases/memory.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/path_parts.h"
#include "phases/walk.h"
#include "select/header.h"
#include "select/stamp.h"

namespace {

// The real name of a listed file, as the coder is given it.
bool realName(const char* listed, Path* real) {
    // The length is compared after the copy because a name that Path does not take whole would
    // otherwise pass as the name of some other file.
    char word[platform::pathCapacity + 2];
    if (platform::fileArgument(listed, word, sizeof word) != 0) return false;
    real->assign(word);
    return real->length() == std::strlen(word);
}

// The identity of the file under the name; a look that fails finds nothing. A look the machine
// fails (an I/O error, no descriptor or memory left) ends the run: what the directory holds, and
// so what a decode wrote or which parts a set has, can no longer be told.
platform::FileIdentity identityOf(const char* name) {
    platform::FileIdentity identity{};
    const int err = platform::fileIdentity(name, &identity);
    // The errors are told apart before the identity is cleared: one of the machine must end the
    // run, while another, such as a name that cannot be looked up, becomes the empty identity with
    // kindNone.
    if (err != 0 && platform::errorOfTheMachine(err)) fatalError(err, "fileIdentity");
    if (err != 0) identity = platform::FileIdentity{};
    return identity;
}

// The identity of the file under its real name; false when there is no regular file.
bool identityOf(const Path& real, platform::FileIdentity* identity) {
    *identity = identityOf(real.c_str());
    return identity->kind == platform::kindFile;
}

// The file under the name is the decoded file (by its real or its listed name).
bool isDecodedName(const char* listed, const Path& real, const PartHeader& first) {
    // The original may itself have a name like that of a part, say NAME.P02. Once decoded, it
    // would stand where scanSet looks for part 2 and be counted, and noted for deletion, as a
    // source. Both spellings of the file are compared with both names from the header; a name the
    // header lacks is skipped.
    const char* bare = platform::lastPart(real.c_str());
    const char* names[2] = {first.original.c_str(), first.longName.c_str()};
    for (const char* name : names) {
        if (name[0] == '\0') continue;
        if (platform::sameIgnoringCase(listed, name) || platform::sameIgnoringCase(bare, name)) return true;
    }
    return false;
}

// An owner is an index into the decode log, and 0 means that no entry owns the note yet. The
// identity is stored as the caller saw it, since the deletion later compares the file with it.
void note(const BoundedString<12>& listed, const platform::FileIdentity& identity,
          const BoundedString<8>& base, bool singlePart, bool correction, std::uint16_t owner) {
    // A note that finds no room leaves its file alone: only a noted file is ever deleted.
    if (runState.notedCount >= maxNoted) return;
    runState.noted[runState.notedCount++] =
        NotedSource{owner, singlePart, correction, base, listed, identity};
}

// The listed name of the set's part k: BASE.Pkk in hexadecimal digits, or BASE.7PL.
BoundedString<12> partListed(const BoundedString<8>& base, bool singlePart, std::uint16_t k) {
    char ext[platform::partExtensionCapacity];
    platform::partExtension(k, false, ext);
    return compose(base, singlePart ? extSinglePart : ext);
}

}  // namespace

// The result is true for a regular file alone. The identity is cleared first, so a name that
// cannot be resolved leaves nothing old in it; after a false result it may still describe
// something else that stands there, such as a directory. A caller that passes real gets the
// resolved spelling as well.
bool listedIdentity(const char* listed, platform::FileIdentity* identity, Path* real) {
    Path spelt;
    *identity = platform::FileIdentity{};
    return realName(listed, real != nullptr ? real : &spelt) &&
           identityOf(real != nullptr ? *real : spelt, identity);
}

// The result lives in runState.scannedSet and the reference points there, so the next call
// overwrites it: copy what must last, as recordSetFiles does. Parts are found by name, then
// admitted by their own headers, and the correction file comes last.
const SetFiles& scanSet(const BoundedString<8>& base, bool singlePart, const PartHeader& first,
                        const SetKey& key) {
    SetFiles& set = runState.scannedSet;
    // All counters are reset before the early return below, so a header without a name yields an
    // empty set and not the remains of the previous scan. The member arrays need no clearing, as
    // memberCount bounds them.
    set.otherVersion = false;
    set.parts = 0;
    set.present = 0;
    std::memset(set.presentBits, 0, sizeof set.presentBits);
    set.corrected = false;
    set.newest = 0;
    set.fingerprint = fingerprintStart;
    set.memberCount = 0;
    if (!first.found || first.original.empty()) return set;
    set.parts = singlePart ? 1 : first.parts;
    auto take = [&set](const BoundedString<12>& listed, const platform::FileIdentity& identity,
                       std::uint32_t index) {
        // The index goes into the fingerprint with the identity, so the same file in another role
        // changes it. Members must be taken in a fixed order, because the mix depends on the
        // order: parts ascending, then the correction file with index 0.
        set.listed[set.memberCount] = listed;
        set.identity[set.memberCount] = identity;
        set.memberCount++;
        const PackedStamp age = ageStampOf(identity);
        // The first member sets newest whatever its stamp is; later ones can only raise it.
        if (age > set.newest || set.memberCount == 1) set.newest = age;
        set.fingerprint = fingerprintWith(set.fingerprint, index, identity);
    };
    // The part count comes from a file's header, so the loop is bounded by maxSetParts as well.
    // Parts beyond that are not looked for, yet set.parts keeps the number the header gave.
    for (std::uint16_t k = 1; k <= set.parts && k <= maxSetParts; k++) {
        BoundedString<12> listed = partListed(base, singlePart, k);
        Path real;
        platform::FileIdentity identity{};
        if (!listedIdentity(listed.c_str(), &identity, &real)) continue;
        if (isDecodedName(listed.c_str(), real, first)) continue;
        // The first part was read just now; every other must name the same set, and carry the
        // same stamp: a part of another sending of the file is no part of this one.
        if (k > 1) {
            PartHeader header{};
            std::uint32_t stamp = 0;
            bool stamped = false;
            judgeHeaderRead(readPartHeader(Text(listed), &header, &stamp, &stamped), Text(listed));
            // The extension alone proves little: a file called BASE.P03 counts when its header
            // says part 3 of the same total and the same original. Otherwise it is passed over and
            // part 3 shows as missing.
            if (!header.found || header.parts != first.parts || header.part != k ||
                !header.original.equals(first.original)) {
                continue;
            }
            // Stamps are compared when both sides carry one; a part without a stamp is accepted on
            // the other header fields. otherVersion tells the caller that a part was refused for
            // this reason and not merely absent.
            if (key.stamped && stamped && stamp != key.stamp) {
                set.otherVersion = true;
                continue;
            }
        } else if (first.part != 1 || first.parts == 0) {
            // For k = 1 the header passed in is judged, not read again. A caller that starts from
            // a later part, as the report does for orphans, therefore gets part 1 counted as
            // missing.
            continue;
        }
        set.present++;
        // Part 9 sets bit 1 of byte 1, the mask being 1 << (9 & 7) = 2. The report reads the bits
        // in the same layout.
        set.presentBits[k >> 3] = static_cast<std::uint8_t>(set.presentBits[k >> 3] | (1u << (k & 7)));
        take(listed, identity, k);
    }
    // The coder takes up the correction file of the set's own name by itself.
    BoundedString<12> cor = compose(base, extCorrection);
    Path real;
    platform::FileIdentity identity{};
    // The correction file counts when it exists, is not the decoded original itself, and names
    // this set's original as its target. If one of these fails, the set is returned with its parts
    // alone.
    if (!listedIdentity(cor.c_str(), &identity, &real)) return set;
    if (isDecodedName(cor.c_str(), real, first)) return set;
    Text target = correctionTargetOf(cor);
    if (!platform::sameIgnoringCase(target.c_str(), first.original.c_str())) return set;
    // The flag and the last place belong together: noteSetSources recognises the correction file
    // as the last member of a corrected set. It does not raise present, which counts parts.
    set.corrected = true;
    take(cor, identity, 0);
    return set;
}

// One new file is enough, and the search stops there. Index 0 stands for the correction file, 1
// upwards for the parts. The files are judged by name and age alone, without the header checks of
// scanSet, so a file of another set under a matching name counts too.
bool setFileNewer(const BoundedString<8>& base, bool singlePart, const PartHeader& first) {
    if (!first.found || first.original.empty()) return false;
    const std::uint16_t parts = singlePart ? 1 : first.parts;
    for (std::uint16_t k = 0; k <= parts && k <= maxSetParts; k++) {
        Path real;
        platform::FileIdentity identity{};
        const BoundedString<12> listed =
            k == 0 ? BoundedString<12>(compose(base, extCorrection)) : partListed(base, singlePart, k);
        if (listedIdentity(listed.c_str(), &identity, &real) &&
            isStampNew(ageStampOf(identity), againstCutoff))
            return true;
    }
    return false;
}

namespace {

// The stem of the file the decoder is given for a listed name: its real spelling without the
// extension.
bool decoderStem(const char* listed, Path* stem) {
    if (!realName(listed, stem)) return false;
    // The dot is searched in the last path component, so that one in a directory name is not
    // mistaken for the extension: "/a.b/Foo" stays whole, "/a.b/Foo.P01" becomes "/a.b/Foo".
    const char* dot = std::strrchr(platform::lastPart(stem->c_str()), '.');
    if (dot != nullptr) stem->truncate(static_cast<std::size_t>(dot - stem->c_str()));
    return true;
}

}  // namespace

CoderFiles coderFilesOf(const char* listed, bool singlePart, const PartHeader& first) {
    CoderFiles c{};
    Path stem;
    if (!decoderStem(listed, &stem)) return c;
    // Without a readable header the set is treated like a single part, so that just the four
    // companion files are looked at.
    const std::uint16_t parts = singlePart || !first.found ? 1 : first.parts;
    const char* const others[4] = {extCorrection, extErrorReport, extIndex, extMetafile};
    // The walk starts at 2 because the first part is the listed file itself, and runs four past
    // the last part for the companions. With 3 parts, k = 2 and 3 are parts, and k = 4 to 7 picks
    // others[0] to others[3].
    for (std::uint16_t k = 2; k <= parts + 4 && k <= maxSetParts + 4; k++) {
        // The coder writes its extensions in lower case.
        char ext[platform::partExtensionCapacity];
        const char* const other = k > parts ? others[k - parts - 1] : nullptr;
        if (other != nullptr) platform::lowerCopy(other, ext);
        else platform::partExtension(k, true, ext);
        Path name;
        if (!composePath(&name, stem, ext)) continue;
        const platform::FileIdentity identity = identityOf(name.c_str());
        // Something that exists but is no regular file, a directory for example, is odd. The first
        // such name is kept for the caller; a name that is simply free is not odd.
        const bool odd = identity.kind != platform::kindNone && identity.kind != platform::kindFile;
        if (odd && c.notAFile.empty()) c.notAFile = Text(name);
        if (other == extIndex) c.indexed = identity.kind != platform::kindNone;
        // Path and identity are both kept, so that metafileNow can look at the same path again and
        // the two states can be compared.
        if (other == extMetafile) {
            c.metafile = Text(name);
            c.metaIdentity = identity;
        }
    }
    return c;
}

// Without a recorded path the answer is the empty identity, the same as for a metafile that is not
// there.
platform::FileIdentity metafileNow(const CoderFiles& files) {
    return files.metafile.empty() ? platform::FileIdentity{} : identityOf(files.metafile.c_str());
}

// Returns 0 or headerNotOpened; any other error ends the run. The key is built from the same read
// as the header, so both describe one state of the file. A header without a size gives length 0,
// and key->stamped tells whether the stamp means anything.
int readFirstPart(const BoundedString<12>& firstPart, PartHeader* first, SetKey* key) {
    *key = SetKey{};
    const int err = readPartHeader(Text(firstPart), first, &key->stamp, &key->stamped);
    if (err != 0 && err != headerNotOpened) fatalError(err, "readHeaderName");
    key->original = first->original;
    key->length = first->sized ? first->length : 0;
    return err;
}

// Takes over the members in the order scanSet left them. In a corrected set of 3 parts memberCount
// is 4, and i = 3 is the correction file. That mark matters later, since dropSourcesFrom keeps
// corrections and discards parts.
void noteSetSources(const SetFiles& set, const BoundedString<8>& base, bool singlePart, std::uint16_t owner) {
    for (std::uint16_t i = 0; i < set.memberCount; i++) {
        const bool correction = set.corrected && i + 1 == set.memberCount;
        note(set.listed[i], set.identity[i], base, singlePart, correction, owner);
    }
}

// Notes a correction file outside a set scan. Its identity is taken at this moment, so a later
// change to the file keeps it from being deleted; a file that is not there is not noted.
void noteCorrection(const BoundedString<12>& listed, const BoundedString<8>& base, bool singlePart,
                    std::uint16_t owner) {
    Path real;
    platform::FileIdentity identity{};
    if (!listedIdentity(listed.c_str(), &identity, &real)) return;
    note(listed, identity, base, singlePart, true, owner);
}

// Gives notes made before their set had a log entry to that entry. Base name and kind must both
// match, because BASE.P01 and BASE.7PL are different sets; a note that already has an owner is
// left with it.
void adoptSources(const BoundedString<8>& base, bool singlePart, std::uint16_t owner) {
    for (std::uint32_t i = 0; i < runState.notedCount; i++) {
        NotedSource& n = runState.noted[i];
        if (n.owner == 0 && n.singlePart == singlePart && n.setBase.equals(base)) n.owner = owner;
    }
}

// The count doubles as a mark: notes made after this call stand from that index on, which is what
// dropSourcesFrom and giveSourcesFrom expect. A mark is stale once the table has been cut below
// it.
std::uint32_t notedSources() { return runState.notedCount; }

// Takes back the notes from the mark on, except corrections, which move up and lose their owner so
// that adoptSources can assign them anew. With mark 4, count 8 and a correction at 7, it moves to
// 4 and the count becomes 5. kept does not pass i, so no unread note is overwritten.
void dropSourcesFrom(std::uint32_t mark) {
    std::uint32_t kept = mark;
    for (std::uint32_t i = mark; i < runState.notedCount; i++) {
        if (!runState.noted[i].correction) continue;
        runState.noted[kept] = runState.noted[i];
        runState.noted[kept].owner = 0;
        kept++;
    }
    runState.notedCount = kept;
}

void giveSourcesFrom(std::uint32_t mark, std::uint16_t owner) {
    for (std::uint32_t i = mark; i < runState.notedCount; i++) runState.noted[i].owner = owner;
}

// Must run before the decoder: it records what stands under the names the original may get, and
// decodedFileWritten, originalInTheWay and originalState all compare with this record. Without a
// found header the watch is empty, and they find nothing.
void watchDecodedFile(const PartHeader& first) {
    DecodedWatch* const w = &runState.decodedWatch;
    w->count = 0;
    w->plain = 0;
    if (!first.found) return;
    auto add = [w](const Text& name) {
        // Names that are empty, already listed or beyond the capacity are dropped. Skipping
        // duplicates matters where the short name is lower case already or equals the long one.
        if (name.empty() || w->count >= DecodedWatch::capacity) return;
        for (int i = 0; i < w->count; i++) {
            if (w->names[i].equals(name)) return;
        }
        w->names[w->count++] = name;
    };
    Text shortName(first.original);
    Text lowerName;
    for (std::size_t i = 0; i < shortName.length(); i++) lowerName.append(platform::lower(shortName.at(i)));
    // The order is a ranking, because the later searches return the first name that matches: the
    // long name, then the short one as the header spells it, then in lower case.
    add(first.longName);
    add(shortName);
    add(lowerName);
    const int plainNames = w->count;
    w->plain = plainNames;
    // These looks must come before the numbered names are built, since taken asks them which names
    // are occupied. The numbered ones are looked up in the second loop at the end.
    for (int i = 0; i < plainNames; i++) w->before[i] = identityOf(w->names[i].c_str());
    auto taken = [w, plainNames](const Text& name) {
        for (int i = 0; i < plainNames; i++) {
            if (w->names[i].equals(name)) return w->before[i].kind != platform::kindNone;
        }
        return false;
    };
    // The coder's NAME$N, written only where the name is taken already: a stem with "$" and a
    // digit, then an extension.
    const Text* stems[4] = {&first.longName, &first.longName, &shortName, &lowerName};
    const Text* exts[4] = {&lowerName, &first.longName, &shortName, &lowerName};
    // Stem and extension are paired by index. For a long name "Report 99.doc" and the original
    // REPORT.DOC, all names being taken, this gives "Report 99$1.doc", "REPORT$1.DOC" and
    // "report$1.doc", each up to $9; pairs that come out alike are dropped by add. A name without
    // a dot is used whole as the stem, and without one in the extension's source nothing follows
    // the digit.
    for (int s = 0; s < 4; s++) {
        if (stems[s]->empty() || !taken(*stems[s])) continue;
        const char* stemDot = std::strrchr(stems[s]->c_str(), '.');
        const std::size_t stemLength =
            stemDot != nullptr ? static_cast<std::size_t>(stemDot - stems[s]->c_str()) : stems[s]->length();
        const char* extDot = std::strrchr(exts[s]->c_str(), '.');
        for (char digit = '1'; digit <= '9'; digit++) {
            Text name;
            name.assign(stems[s]->c_str(), stemLength);
            name.append('$');
            name.append(digit);
            if (extDot != nullptr) name.append(extDot);
            add(name);
        }
    }
    for (int i = plainNames; i < w->count; i++) w->before[i] = identityOf(w->names[i].c_str());
}

// Finds the file by comparing the directory with the record of watchDecodedFile: the first name
// that now holds a regular file and was free before, or whose file has changed. The three results
// are optional and stay untouched when the answer is false.
bool decodedFileWritten(Text* name, platform::FileIdentity* identity, bool* wasFree) {
    const DecodedWatch& watch = runState.decodedWatch;
    for (int i = 0; i < watch.count; i++) {
        const platform::FileIdentity now = identityOf(watch.names[i].c_str());
        if (now.kind != platform::kindFile) continue;
        const platform::FileIdentity& before = watch.before[i];
        // An unchanged file that stood there before the decode is not the decoder's work, so the
        // search goes on, for instance to a numbered name.
        if (before.kind != platform::kindNone && platform::sameFileUnchanged(now, before)) continue;
        if (name != nullptr) *name = watch.names[i];
        if (identity != nullptr) *identity = now;
        if (wasFree != nullptr) *wasFree = before.kind == platform::kindNone;
        return true;
    }
    return false;
}

// The check rests on the length in the header; where it gives none, the file passes as whole
// because there is nothing to compare with.
bool decodedWhole(const Text& subject, const PartHeader& first, const Text& name,
                  const platform::FileIdentity& written, bool wasFree) {
    if (!first.sized || written.size == static_cast<std::int64_t>(first.length)) return true;
    // A full disk cuts the original short while the coder still ends with 0.
    showMessage(
        fill(tr("Decodierung von %s nicht erfolgreich: %s ist kürzer als das Original (%s von %s Bytes)."),
             subject, shownName(name.c_str()), decimalText(static_cast<std::uint64_t>(written.size)),
             decimalText(first.length)));
    // The remains are deleted only where the name was free before the decode, so a file that had
    // stood there earlier is not removed. If the removal fails, the first message stands alone and
    // the result is false all the same.
    if (wasFree && platform::fileRemove(name.c_str()) == 0) {
        showMessage(fill(tr("Das unvollständige File %s wurde gelöscht."), shownName(name.c_str())));
    }
    return false;
}

// Answers from the record, without looking at the disk again, and for the plain names only: an
// occupied numbered name does not block the original. Whatever stands there counts, a directory
// too. An empty text means that the way is free.
Text originalInTheWay(platform::FileIdentity* identity) {
    const DecodedWatch& watch = runState.decodedWatch;
    for (int i = 0; i < watch.plain; i++) {
        if (watch.before[i].kind == platform::kindNone) continue;
        *identity = watch.before[i];
        return watch.names[i];
    }
    *identity = platform::FileIdentity{};
    return Text();
}

OriginalState originalState(const PartHeader& first, const SetKey& key, Text* name,
                            platform::FileIdentity* identity) {
    *name = originalInTheWay(identity);
    // The memory is asked before the free name, so a set decoded earlier is recognised even after
    // its original was moved or deleted. The name and identity were filled above and are valid in
    // that case too.
    if (setDecodedBefore(key)) return originalDecodedBefore;
    if (name->empty()) return originalFree;
    // The decoder gives the original the sender's stamp: the same length and stamp are this set.
    const bool same = key.stamped && first.sized && identity->kind == platform::kindFile &&
                      identity->size == static_cast<std::int64_t>(key.length) &&
                      platform::dosStampOf(identity->lastWrite) == key.stamp;
    // Whatever cannot be shown to be this set's original counts as taken: a directory, a file of
    // another length or stamp, and also a set whose header or parts give no length or stamp to
    // compare.
    return same ? originalDecodedBefore : originalTaken;
}

void tellOriginalTaken(const Text& subject, const Text& standing) {
    showMessage(
        fill(tr("%s wird nicht decodiert: %s steht schon da. Erst umbenennen oder löschen, dann %s noch "
                "einmal starten."),
             subject, shownName(standing.c_str()), platform::commandName()));
}

// Copies the counts and bits into the log entry, because files usually refers to the shared
// scannedSet, which the next scan overwrites, while the report reads the entry at the end.
void recordSetFiles(DecodeEntry* entry, const PartHeader& first, const SetFiles& files) {
    entry->original = first.original;
    entry->parts = files.parts;
    entry->present = files.present;
    std::memcpy(entry->presentBits, files.presentBits, sizeof entry->presentBits);
}

// Runs to effect only before deleteNotedSources, which hands the stored identities to the platform
// as the condition for deleting.
void retakeLinkedSources() {
    for (std::uint32_t i = 0; i < runState.notedCount; i++)
        runState.noted[i].identity = identityAfterLinks(runState.noted[i].identity);
}

// A noted file goes when its owner is a log entry that was decoded, now or by an earlier run.
// Notes without an owner and those of failed, pending or aborted entries keep their files. The
// count returned covers files this call really removed.
std::uint32_t deleteNotedSources() {
    std::uint32_t deleted = 0;
    char kept[platform::pathCapacity];
    for (std::uint32_t i = 0; i < runState.notedCount; i++) {
        const NotedSource& n = runState.noted[i];
        if (n.owner == 0 || n.owner > runState.decodeCount) continue;
        const DecodeStatus status = runState.decodeLog[n.owner].status;
        if (status != Decoded && status != DecodedBefore) continue;
        Path real;
        if (!realName(n.listed.c_str(), &real)) continue;
        // Only the noted file goes, unchanged: a file gone already, or another under the name
        // now, is nothing of this run's to delete.
        bool removed = false;
        int err = platform::fileDeleteIfSame(real.c_str(), n.identity, &removed, kept, sizeof kept);
        // Told before the error is judged, because an error below may end the run and the user
        // would not learn where the file lies now.
        if (kept[0] != '\0') {
            showMessage(fill(
                tr("Der Name %s wurde beim Löschen neu belegt; das File, das zuvor darunter stand, liegt jetzt unter %s."),
                shownName(real.c_str()), shownName(kept)));
        }
        if (err == 0) {
            // Success without removal means that the noted file was no longer there unchanged;
            // that is no error, but it is not counted either.
            if (removed) deleted++;
            continue;
        }
        // After an error the name is looked at once more. If nothing stands under it, the goal is
        // reached and the loop goes on; if something does, or the look fails too, the run ends
        // with the original error.
        platform::FileIdentity after{};
        if (platform::fileIdentity(real.c_str(), &after) == 0 && after.kind == platform::kindNone) continue;
        fatalError(err, "cleanupPhase");
    }
    return deleted;
}
