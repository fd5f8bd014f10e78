// The decoding phase: every ".7PL" and ".P01" file, one decoder run each, into the decode log.
// A set whose original stands already is never handed to the decoder: it was decoded before,
// or another file holds the name and would be overwritten.

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/launch.h"
#include "phases/decode_log.h"
#include "phases/header_reads.h"
#include "phases/memory.h"
#include "phases/outcome.h"
#include "phases/phases.h"
#include "phases/questions.h"
#include "phases/sources.h"
#include "phases/walk.h"
#include "platform/files.h"
#include "select/header.h"
#include "select/stamp.h"

namespace {

// Under the age test a set whose first part is old is still taken when another of its files (a
// part, its correction file) was written after the cutoff, or when it waits for parts and its
// files have changed since. An old set is mostly left: its header line alone is read, and its
// other files are only looked at, unless the memory has it waiting.
bool otherFilesNew(const ListingName& n, bool singlePart) {
    PartHeader header{};
    const int err = readPartHeader(Text(n.name), &header);
    if (err != 0 && err != headerNotOpened) fatalError(err, "readHeaderName");
    if (!header.found) return false;
    if (!setFileNewer(n.baseName, singlePart, header)) {
        if (!mayWaitFor(header.original)) return false;
    }
    PartHeader first{};
    SetKey key{};
    readFirstPart(n.name, &first, &key);
    const SetFiles& files = scanSet(n.baseName, singlePart, first, key);
    if (files.memberCount > 0 && isStampNew(files.newest, againstCutoff)) return true;
    return waitingSetChanged(key, files.fingerprint);
}

// Enters a set that gets no decoder run in the log, with its files and its status; false when the
// log is full, which leaves the set as it is: nothing of it is deleted.
bool enterPassedOver(const ListingName& n, bool singlePart, const PartHeader& first, const SetFiles& files,
                     DecodeStatus status) {
    if (runState.decodeCount >= maxLogEntries) return false;
    appendDecodeEntry(n.baseName.c_str(), singlePart);
    recordSetFiles(&runState.decodeLog[runState.decodeCount], first, files);
    setNewestStatus(status);
    return true;
}

// A set whose original stands gets a log entry of its own and no decoder run: one decoded before
// gives its sources to the clean-up while its original stands, one in another file's way is named
// with what to do. A set the memory holds as decoded is not decoded again, its original there or
// not.
bool passedOverAsStanding(const ListingName& n, bool singlePart, const Text& subject, const PartHeader& first,
                          const SetKey& key) {
    if (!first.found) return false;
    Text standing;
    platform::FileIdentity identity{};
    const OriginalState state = originalState(first, key, &standing, &identity);
    if (state == originalFree) return false;
    // In a watch without "/k" a set decoded before needs nothing of a batch, not even an entry: the
    // batch after one cut short by a full log must have room for the sets that are new.
    if (state == originalDecodedBefore && runState.flags.watchFolder && !runState.flags.deleteSources) {
        if (!standing.empty() && !setDecodedBefore(key)) rememberDecoded(key, identity);
        return true;
    }
    if (state == originalTaken) tellOriginalTaken(subject, standing);
    const SetFiles& files = scanSet(n.baseName, singlePart, first, key);
    if (!enterPassedOver(n, singlePart, first, files,
                         state == originalDecodedBefore ? DecodedBefore : OriginalTaken)) {
        return true;
    }
    runState.decodeLog[runState.decodeCount].written = standing;
    // Its sources go only beside the original: where the memory alone knows the set, its parts
    // may be the last copy of it.
    if (state == originalDecodedBefore && !standing.empty()) {
        noteSetSources(files, n.baseName, singlePart, runState.decodeCount);
        adoptSources(n.baseName, singlePart, runState.decodeCount);
        if (!setDecodedBefore(key)) rememberDecoded(key, identity);
    }
    return true;
}

// A set that the decoder must not be given: it mixes two sendings, a file it would open is no
// regular file (a FIFO would hold it up, a device make it spin), or the metafile of a run cut
// short stands without its index (a decoder that keeps its index apart would fail on it for
// ever). The set is named with the reason and counts as not decodable; nothing of it is deleted.
bool refusedSet(const ListingName& n, bool singlePart, const Text& subject, const PartHeader& first,
                const SetFiles& files, const CoderFiles& opened) {
    Text reason;
    if (files.otherVersion) {
        reason =
            fill(tr("%s wird nicht decodiert: seine Teile stammen von verschiedenen Sendungen des Files."),
                 subject);
    } else if (!opened.notAFile.empty()) {
        reason = fill(tr("%s wird nicht decodiert: %s ist kein gewöhnliches File."), subject,
                      shownName(opened.notAFile.c_str()));
    } else if (opened.metaIdentity.kind != platform::kindNone && !opened.indexed &&
               platform::decoderIndexApart()) {
        reason = fill(
            tr("%s wird nicht decodiert: %s ist von einem abgebrochenen Lauf übrig. Erst löschen, dann %s "
               "noch einmal starten."),
            subject, shownName(opened.metafile.c_str()), platform::commandName());
    }
    if (reason.empty()) return false;
    runState.flags.workDone = true;
    showMessage(reason);
    enterPassedOver(n, singlePart, first, files, Undecodable);
    return true;
}

// In a watch a set waits, without a decoder run and without a word, until every file of it has
// settled and all its parts are here (an incomplete set enters the log, for the report, and the
// memory as waiting); one whose try failed waits until one of its files changes.
bool waitsInAWatch(const ListingName& n, bool singlePart, const PartHeader& first, const SetKey& key,
                   const SetFiles& files) {
    if (runState.watch.settleMs <= 0) return false;
    bool settled = true;
    for (std::uint16_t i = 0; i < files.memberCount; i++) settled = hasSettled(files.identity[i]) && settled;
    if (!settled) return true;
    // A set that waited or failed with these very files before waits on without a word or an entry,
    // so that sets that wait never fill a batch's log.
    if (first.found && waitingUnchanged(key, files.fingerprint)) return true;
    if (first.found && files.present < files.parts) {
        rememberWaiting(key, files.fingerprint);
        enterPassedOver(n, singlePart, first, files, Undecodable);
        return true;
    }
    return false;
}

// A metafile that a decoder run ended by the break key or a signal made is removed: it would
// send the next run on the correction path, which fails without its index.
void dropMetafileOfAnEndedRun(const CoderFiles& before, OutcomeCode outcome) {
    if (outcome < 256 || before.metaIdentity.kind != platform::kindNone) return;
    if (metafileNow(before).kind == platform::kindFile) platform::fileRemove(before.metafile.c_str());
}

void decodeOne() {
    RunFlags& f = runState.flags;
    const ListingName& n = runState.listing;
    const bool singlePart = n.extension.equals(extSinglePart);
    // A set that its correction has decoded already is not decoded a second time.
    const DecodeEntry* done = findDecodeEntry(n.baseName, singlePart);
    if (done != nullptr && done->byCorrection) return;
    const bool ageTest =
        (f.sourceGiven || f.scanExtract || f.autoExtract || f.recentOnly || runState.watch.laterBatch) &&
        !f.decodeAll;
    if (ageTest && !isFileNewer(n.name.c_str(), againstCutoff) && !otherFilesNew(n, singlePart)) return;
    // The first part is read whole, without a word; a file that cannot be opened is told of
    // where the decode is announced.
    PartHeader first{};
    SetKey key{};
    const int read = readFirstPart(n.name, &first, &key);
    Text subject = compose(n.baseName, extSetShown);
    const bool wholeSet = n.extension.equals(extFirstPart);
    if (!decoderTakes(n.name.c_str(), subject.c_str())) return;
    watchDecodedFile(first);
    if (passedOverAsStanding(n, singlePart, subject, first, key)) return;
    // The set's files as they stand before the question: what the decoder will read is noted from
    // them, so a file that comes or changes meanwhile is never deleted as a source.
    const SetFiles& files = scanSet(n.baseName, singlePart, first, key);
    CoderFiles opened = coderFilesOf(n.name.c_str(), singlePart, first);
    if (waitsInAWatch(n, singlePart, first, key, files)) return;
    if (refusedSet(n, singlePart, subject, first, files, opened)) return;
    if (f.confirmEach && !confirmAction(subject, fill(tr("%s decodieren [J/N/Esc] ?"), subject))) return;
    // A full log ends the run only at a file that would really be decoded.
    if (runState.decodeCount >= maxLogEntries) reportOutcome(noJob, "", outcomeFileLimit);
    if (runState.watch.batchCut) return;

    f.workDone = true;
    showMessage(fill(tr("Decodieren von %s"), subject));
    appendDecodeEntry(n.baseName.c_str(), singlePart);
    // What the coder will read is noted before it starts, and where the original will stand.
    judgeHeaderRead(read, Text(n.name));
    DecodeEntry& entry = runState.decodeLog[runState.decodeCount];
    recordSetFiles(&entry, first, files);
    const std::uint64_t fingerprint = files.fingerprint;
    noteSetSources(files, n.baseName, singlePart, runState.decodeCount);
    adoptSources(n.baseName, singlePart, runState.decodeCount);
    // After a question the names are looked at again: time has passed.
    if (f.confirmEach) {
        watchDecodedFile(first);
        opened.metaIdentity = metafileNow(opened);
    }
    runState.lastResult = runDecoder(n.name.c_str(), false, wholeSet);
    retakeLinkedSources();
    dropMetafileOfAnEndedRun(opened, runState.lastResult);
    platform::FileIdentity written{};
    bool wasFree = false;
    if (runState.lastResult == outcomeDone && decodedFileWritten(&entry.written, &written, &wasFree)) {
        if (decodedWhole(subject, first, entry.written, written, wasFree)) {
            setNewestStatus(Decoded);
            if (first.found) rememberDecoded(key, written);
            return;
        }
        entry.written.clear();
        setNewestStatus(Undecodable);
        return;
    }
    if (runState.lastResult == outcomeDone) {
        // An end with 0 alone proves nothing: a coder stopped or crashed may say so too.
        showMessage(
            fill(tr("Decodierung von %s nicht erfolgreich: 7PLUS hat kein decodiertes File geschrieben."),
                 subject));
        setNewestStatus(Undecodable);
        if (first.found) rememberWaiting(key, fingerprint);
        return;
    }
    // A decoder that was ended may have left its original half written.
    if (runState.lastResult >= 256 && decodedFileWritten(&entry.written, &written, &wasFree)) {
        decodedWhole(subject, first, entry.written, written, wasFree);
        entry.written.clear();
    }
    reportOutcome(decoding, subject, runState.lastResult);
    setNewestStatus(runState.lastResult == outcomeAborted ? Aborted : Undecodable);
    // A run that was ended tells nothing of the set: it is tried again.
    if (first.found && runState.lastResult != outcomeAborted && runState.lastResult < 256)
        rememberWaiting(key, fingerprint);
}

// A later part whose set has no first part here is kept for the report.
void noteOrphan(const ListingName& n) {
    if (!hasPartDigits(n.extension, 'P') || n.extension.equals(".P00") || n.extension.equals(extFirstPart))
        return;
    for (std::uint16_t i = 0; i < runState.orphanCount; i++) {
        ListingName known;
        splitName(runState.orphans[i].c_str(), &known);
        if (known.baseName.equals(n.baseName)) return;
    }
    if (runState.orphanCount >= maxLogEntries) return;
    if (platform::fileInfo(compose(n.baseName, extFirstPart).c_str()).kind != platform::kindNone) return;
    PartHeader header{};
    const int err = readPartHeader(Text(n.name), &header);
    if (err != 0 && err != headerNotOpened) fatalError(err, "readHeaderName");
    if (!header.found || header.part < 2 || header.parts < header.part || header.original.empty()) return;
    runState.orphans[runState.orphanCount++] = n.name;
}

}  // namespace

void decodePhase(const Path& dir) {
    runState.orphanCount = 0;
    if (!walkStart(dir, "*.*")) return;
    while (walkNext()) {
        const BoundedString<4>& ext = runState.listing.extension;
        if (ext.equals(extSinglePart) || ext.equals(extFirstPart)) decodeOne();
        else noteOrphan(runState.listing);
    }
    walkEnd();
}
