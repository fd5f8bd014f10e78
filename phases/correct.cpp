// The correction phase: every ".COR" file is applied to the part file of its target.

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
#include "select/header.h"
#include "select/stamp.h"

namespace {

// The coder refused the correction because its stamp is not the set's. Its 64-bit builds write
// undefined digits above the 32 bits of a stamp, so where the low 32 bits agree the correction
// belongs to the set and "-f" lets it through; otherwise it was made for another version.
void tellStampsDiffer(const BoundedString<12>& correction, const SetKey& key) {
    Text target;
    std::uint32_t stamp = 0;
    const int err = readCorrectionTarget(Text(correction), &target, &stamp);
    if (err != 0 && err != headerNotOpened) fatalError(err, "readHeaderName");
    if (key.stamped && stamp == key.stamp) {
        showMessage(fill(
            tr("Die Korrektur gehört zu diesem File, 7PLUS nimmt sie nur mit -f: mit %s -f noch einmal starten."),
            platform::commandName()));
    } else {
        showMessage(
            fill(tr("%s gehört zu einer anderen Version des Files, -f würde es beschädigen."), correction));
    }
}

// In a watch a correction waits, without a word, until it and every file of its set have
// settled. Always true outside a watch.
bool correctionSettled(const BoundedString<12>& correction, const BoundedString<8>& partBase, bool singlePart,
                       const PartHeader& first, const SetKey& key) {
    if (runState.watch.settleMs <= 0) return true;
    platform::FileIdentity identity{};
    bool settled = !listedIdentity(correction.c_str(), &identity) || hasSettled(identity);
    const SetFiles& files = scanSet(partBase, singlePart, first, key);
    for (std::uint16_t i = 0; i < files.memberCount; i++) settled = hasSettled(files.identity[i]) && settled;
    return settled;
}

bool alreadyCorrected(const BoundedString<79>& target) {
    for (std::uint16_t i = 1; i < runState.correctionSlot; i++) {
        if (runState.correctionLog[i].equals(target)) return true;
    }
    return false;
}

// One correction file, the current walk entry. False when the phase is to end.
bool correctOne() {
    RunFlags& f = runState.flags;
    const ListingName& n = runState.listing;
    BoundedString<79> target = correctionTargetOf(n.name);
    if (alreadyCorrected(target)) return true;
    ListingName split;
    splitName(target.c_str(), &split);
    // A target without a base name has no part file (".p01" alone is a hidden file).
    if (split.baseName.empty()) return true;
    Path part = findPart(split.baseName);
    if (part.empty()) return true;
    splitName(part.c_str(), &split);
    const BoundedString<8> partBase = split.baseName;
    const Text shownBase = shownName(partBase.c_str());
    const bool singlePart = split.extension.equals(extSinglePart);
    const BoundedString<12> partName = split.name;

    // A correction that arrives after its parts is as new as its correction file.
    bool taken = true;
    if ((f.sourceGiven || f.recentOnly || runState.watch.laterBatch) && !f.decodeAll) {
        taken = isFileNewer(part.c_str(), againstCutoff) || isFileNewer(n.name.c_str(), againstCutoff);
    }
    if (!taken) return true;
    if (!decoderTakes(n.name.c_str(), n.name.c_str())) return true;
    // Where the set's original stands, the decoding phase judges the set; without it, the
    // correction is passed over with its reason.
    PartHeader first{};
    SetKey key{};
    judgeHeaderRead(readFirstPart(partName, &first, &key), Text(partName));
    Text standing;
    platform::FileIdentity standingIdentity{};
    watchDecodedFile(first);
    const OriginalState state =
        first.found ? originalState(first, key, &standing, &standingIdentity) : originalFree;
    if (state != originalFree) {
        if (state == originalTaken && f.correctOnly)
            tellOriginalTaken(compose(shownBase, extSetShown), standing);
        return true;
    }
    if (!correctionSettled(n.name, partBase, singlePart, first, key)) return true;
    f.workDone = true;
    if (f.confirmEach) {
        const Text subject = compose(shownBase, extSetShown);
        taken = confirmAction(subject, fill(tr("%s mit %s korrigieren [J/N/Esc] ?"), subject, n.name));
    }
    if (f.leavePhase) {
        f.leavePhase = false;
        return false;
    }
    if (!taken) return true;
    // One more correction would overflow the log: the limit ends the run here, and only a
    // run that still has work to do.
    if (runState.correctionSlot > maxLogEntries) reportOutcome(noJob, "", outcomeFileLimit);
    if (runState.watch.batchCut) return false;

    showMessage(fill(tr("Korrektur von %s.Pxx mit %s"), shownBase, n.name));
    // The coder reads the correction file and the set's parts; where the correction completes
    // the set, it writes the decoded file as a decode would.
    const std::uint32_t mark = notedSources();
    const SetFiles& files = scanSet(partBase, singlePart, first, key);
    DecodeEntry found{};
    recordSetFiles(&found, first, files);
    noteCorrection(n.name, partBase, singlePart, 0);
    noteSetSources(files, partBase, singlePart, 0);
    // After a question the names are looked at again: time has passed.
    if (f.confirmEach) watchDecodedFile(first);
    runState.lastResult = runDecoder(n.name.c_str(), false);
    platform::FileIdentity written{};
    bool wasFree = false;
    const bool decodedNow =
        runState.lastResult == outcomeDone && decodedFileWritten(&found.written, &written, &wasFree) &&
        decodedWhole(compose(shownBase, extSetShown), first, found.written, written, wasFree);
    if (decodedNow && first.found) rememberDecoded(key, written);
    if (decodedNow && !f.correctOnly && runState.decodeCount >= maxLogEntries)
        reportOutcome(noJob, "", outcomeFileLimit);
    // Under "/c" nothing enters the decode log, so nothing is deleted either; nor in a watch's
    // batch whose log is full (the next batch finds the set decoded before).
    if (decodedNow && !f.correctOnly && !runState.watch.batchCut) {
        appendDecodeEntry(partBase.c_str(), singlePart);
        DecodeEntry& entry = runState.decodeLog[runState.decodeCount];
        found.baseName = entry.baseName;
        found.singlePart = singlePart;
        entry = found;
        entry.byCorrection = true;
        setNewestStatus(Decoded);
        giveSourcesFrom(mark, runState.decodeCount);
        adoptSources(partBase, singlePart, runState.decodeCount);
    } else {
        dropSourcesFrom(mark);
    }
    if (runState.lastResult == outcomeDone) {
        runState.correctionLog[runState.correctionSlot] = target;
        runState.correctionSlot++;
    } else if (hasOwnMessage(runState.lastResult)) {
        reportOutcome(correcting, n.baseName, runState.lastResult);
    } else {
        // Every other failure (a refused correction, a code without a message of its own)
        // must not pass in silence: the set would stay undecodable without a word.
        showMessage(fill(tr("Fehler beim Korrigieren von %s mit %s"), shownBase, n.name));
        if (runState.lastResult == outcomeStampsDiffer) tellStampsDiffer(n.name, key);
    }
    return true;
}

}  // namespace

// The part is looked for in the current directory alone: it is the run's directory, which its
// path may no longer name once the directory was renamed or replaced during the run.
Path findPart(const BoundedString<8>& base) {
    Path found = searchDirList(compose(base, extFirstPart).c_str(), "", false);
    if (found.empty()) found = searchDirList(compose(base, extSinglePart).c_str(), "", false);
    return found;
}

void correctionPhase(const Path& dir) {
    runState.correctionSlot = 1;
    if (!walkStart(dir, correctionWildcard)) return;
    while (walkNext()) {
        if (!correctOne()) break;
    }
    walkEnd();
}
