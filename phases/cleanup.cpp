// The source clean-up ("/k"): part, single-part and correction files of successful decodes.
// A part file goes only when it carries a part header line; a correction file goes when the
// target its header names was decoded. Nothing else is ever deleted.

#include <cstring>

#include "phases/phases.h"
#include "phases/walk.h"
#include "platform/platform.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"
#include "select/header.h"

namespace {

bool isCandidate(const BoundedString<4>& ext) {
    return ext.equals(".7PL") || ext.at(1) == 'P' || ext.equals(".COR");
}

// The base name of a correction file's target: the part before its first ".", "" without one.
BoundedString<8> targetBase(const ListingName& n) {
    Text target = readCorrectionTarget(n.name);
    const char* dot = std::strchr(target.c_str(), '.');
    BoundedString<8> base;
    if (dot) base.assign(target.c_str(), static_cast<std::size_t>(dot - target.c_str()));
    return base;
}

void cleanOne() {
    const ListingName& n = runState.listing;
    const bool correction = n.extension.equals(".COR");
    BoundedString<8> base = n.baseName;
    for (std::uint16_t i = 1; i <= runState.decodeCount; i++) {
        if (correction) base = targetBase(n);
        const DecodeEntry& entry = runState.decodeLog[i];
        if (!entry.baseName.equals(base) || entry.status != Decoded) continue;
        BoundedString<79> decides = correction ? BoundedString<79>(base) : BoundedString<79>(readOriginalName(n.name));
        if (decides.empty()) continue;
        int err = platform::fileDelete(n.name.c_str());
        if (err != 0) fatalError(err, "cleanupPhase");
        return;
    }
}

}  // namespace

void cleanupPhase(Text dir) {
    showMessage("Erfolgreich decodierte Quellfiles werden gelöscht.");
    if (!walkBegin(dir, "*.*")) return;
    while (walkNextEntry()) {
        if (isCandidate(runState.listing.extension)) cleanOne();
    }
    walkFinish();
}
