// The decoding phase: every ".7PL" and ".P01" file, one decoder run each, into the decode log.

#include "base/console.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/launch.h"
#include "phases/decode_log.h"
#include "phases/outcome.h"
#include "phases/phases.h"
#include "phases/questions.h"
#include "phases/sources.h"
#include "phases/walk.h"
#include "select/header.h"
#include "select/stamp.h"

namespace {

void decodeOne() {
    RunFlags& f = runState.flags;
    const ListingName& n = runState.listing;
    const bool singlePart = n.extension.equals(".7PL");
    // A set that its correction has decoded already is not decoded a second time.
    const DecodeEntry* done = findDecodeEntry(n.baseName, singlePart);
    if (done != nullptr && done->byCorrection) return;
    bool ageTest = (f.sourceGiven || f.scanExtract || f.autoExtract || f.recentOnly) && !f.decodeAll;
    if (ageTest && !isFileNewer(n.name.c_str(), againstCutoff)) return;
    Text subject = compose(n.baseName, ".Pxx");
    const bool wholeSet = n.extension.equals(".P01");
    if (!decoderTakes(n.name.c_str(), wholeSet, subject.c_str())) return;
    if (f.confirmEach && !confirmAction(subject, fill(tr("%s decodieren [J/N/Esc] ?"), subject))) return;
    // A full log ends the run only at a file that would really be decoded.
    if (runState.decodeCount >= maxLogEntries) reportOutcome(noJob, "", outcomeFileLimit);

    f.workDone = true;
    showMessage(fill(tr("Decodieren von %s"), subject));
    appendDecodeEntry(n.baseName.c_str(), singlePart);
    // What the coder will read is noted before it starts, and where the original will stand.
    const PartHeader first = partHeaderOf(n.name);
    noteSetSources(n.baseName, singlePart, first, runState.decodeCount);
    adoptSources(n.baseName, singlePart, runState.decodeCount);
    watchDecodedFile(first);
    runState.lastResult = runDecoder(n.name.c_str(), false, wholeSet);
    if (runState.lastResult == outcomeDone) {
        if (decodedFileWritten()) {
            setNewestStatus(Decoded);
            return;
        }
        // An end with 0 alone proves nothing: a coder stopped or crashed may say so too.
        showMessage(fill(tr("Decodierung von %s nicht erfolgreich: 7PLUS hat kein decodiertes File geschrieben."), subject));
        setNewestStatus(Undecodable);
        return;
    }
    reportOutcome(decoding, subject, runState.lastResult);
    setNewestStatus(runState.lastResult == outcomeAborted ? Aborted : Undecodable);
}

}  // namespace

void decodePhase(const Path& dir) {
    if (!walkBegin(dir, "*.*")) return;
    while (walkNextEntry()) {
        const BoundedString<4>& ext = runState.listing.extension;
        if (ext.equals(".7PL") || ext.equals(".P01")) decodeOne();
    }
    walkFinish();
}
