// The extraction phase: from a named file, or from every suitable file of a scan.

#include "base/console.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/launch.h"
#include "phases/memory.h"
#include "phases/outcome.h"
#include "phases/phases.h"
#include "phases/questions.h"
#include "phases/sources.h"
#include "phases/walk.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "select/stamp.h"

namespace {

// Programs, archives, pictures, error reports, corrections and single-part files.
const char* const excludedExtensions[] = {".COM", ".EXE", ".BAT",         ".SYS",        ".LZH",       ".ARC",
                                          ".ZIP", ".GIF", extErrorReport, extCorrection, extSinglePart};

// The coder's own working files of a failed decode: its index and its metafile, binary both.
const char* const coderWorkFiles[] = {extIndex, extMetafile};

bool isExcluded(const BoundedString<4>& ext) {
    for (const char* e : excludedExtensions) {
        if (ext.equals(e)) return true;
    }
    for (const char* e : coderWorkFiles) {
        if (ext.equals(e)) return true;
    }
    return false;
}

// ".P00" to ".PFF" and ".E00" to ".EFF": the extension of an encoded part or error part.
bool looksLikePart(const BoundedString<4>& ext) { return hasPartDigits(ext, 'P') || hasPartDigits(ext, 'E'); }

// The decoder itself, when it lies in this directory: where programs carry no extension that
// the exclusion list could know, it would otherwise be offered as a text to extract from.
bool isTheDecoder(const BoundedString<12>& name) {
    return platform::sameIgnoringCase(runState.decoderPath.c_str(), name.c_str());
}

}  // namespace

void extractFromSource(const Path& fileName) {
    if (!decoderTakes(fileName.c_str(), shownName(fileName.c_str()).c_str())) return;
    showMessage(fill(tr("Extrahieren von 7Plus-Files aus %s"), shownName(fileName.c_str())));
    runState.lastResult = runDecoder(fileName.c_str(), true);
    if (runState.lastResult != outcomeDone)
        reportOutcome(extracting, shownName(fileName.c_str()), runState.lastResult);
}

void scanPhase(const Path& dir) {
    takeStartStamp();
    RunFlags& f = runState.flags;
    if (!walkStart(dir, "*.*")) return;
    bool whole = true;
    while (walkNext()) {
        const ListingName& n = runState.listing;
        if (isFileNewer(n.name.c_str(), againstStart)) continue;
        if (isExcluded(n.extension)) continue;
        if (looksLikePart(n.extension)) continue;
        if (isTheDecoder(n.name)) continue;
        // A mail that an earlier scan read, unchanged since, holds nothing new.
        platform::FileIdentity mail{};
        const bool identified = listedIdentity(n.name.c_str(), &mail);
        // The log this run writes to holds no mail, only what the run said.
        if (identified && platform::isConsoleFile(mail)) continue;
        const KnownFile known = identified ? knownFile(mail) : unknownFile;
        if (known == knownDecoded) continue;
        bool ok = true;
        if (f.recentOnly) ok = isFileNewer(n.name.c_str(), againstCutoff);
        if (ok && known == knownMail) {
            runState.mailsPassedOver++;
            continue;
        }
        // In a watch a mail that is still being written waits for a later batch.
        if (ok && identified && !hasSettled(mail)) continue;
        if (ok && !f.autoExtract) ok = confirmAction(n.name, fill(tr("%s extrahieren [J/N/Esc] ?"), n.name));
        if (f.leavePhase) {
            f.leavePhase = false;
            whole = false;
            break;
        }
        if (!ok) continue;
        extractFromSource(Path(n.name));
        if (runState.lastResult == outcomeDone && identified) rememberMail(mail);
    }
    walkEnd();
    if (whole) noteWholeScan();
}
