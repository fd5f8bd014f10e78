// The source clean-up ("/k"). A file is deleted only as a source of the one log entry it
// belongs to, and only when that entry decoded: the parts ".P01" to ".PFF" of a decoded set, the
// ".7PL" of a decoded single-part file (each carrying a part header line), and a ".COR" whose
// target's part file belongs to a decoded entry. Nothing else is ever deleted.

#include "decoder/launch.h"
#include "phases/decode_log.h"
#include "phases/phases.h"
#include "phases/walk.h"
#include "platform/platform.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"
#include "run/translate.h"
#include "select/header.h"

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// ".P01" to ".PFF": two hexadecimal digits, not "00".
bool isPartExtension(const BoundedString<4>& ext) {
    return ext.length() == 4 && ext.at(1) == 'P' && isHexDigit(ext.at(2)) && isHexDigit(ext.at(3)) &&
           !(ext.at(2) == '0' && ext.at(3) == '0');
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (upper(*a) != upper(*b)) return false;
    }
    return *a == *b;
}

// The file is the one a set decodes to: a saved mail that quotes a part of its own set holds a
// header line naming itself. Its listed and its real name are both compared.
bool isDecodedFile(const ListingName& n, const Text& original) {
    if (sameIgnoringCase(n.name.c_str(), original.c_str())) return true;
    static char real[platform::pathCapacity + 2];
    return platform::fileArgument(n.name.c_str(), real, sizeof real) == 0 &&
           sameIgnoringCase(real, original.c_str());
}

bool decoded(const DecodeEntry* entry) { return entry != nullptr && entry->status == Decoded; }

// A part or single-part file: its own entry decoded, a part header line in it, and not the
// decoded file itself.
bool isDecodedSource(const ListingName& n, bool singlePart) {
    if (!decoded(findDecodeEntry(n.baseName, singlePart))) return false;
    Text original = readOriginalName(n.name);
    return !original.empty() && !isDecodedFile(n, original);
}

// A correction file belongs to the entry of its target's part file: the set when this run made
// an entry for it or its ".P01" is here, else the single-part file. A source deleted earlier in
// this walk is still found through its entry.
bool isDecodedCorrection(const ListingName& n, const Path& dir) {
    Text target = readCorrectionTarget(n.name);
    ListingName split;
    splitName(target.c_str(), &split);
    const BoundedString<8>& base = split.baseName;
    if (base.empty()) return false;
    const DecodeEntry* set = findDecodeEntry(base, false);
    if (set != nullptr) return decoded(set);
    Path part = findPart(base, dir);
    if (!part.empty()) {
        ListingName found;
        splitName(part.c_str(), &found);
        if (found.extension.equals(".P01")) return false;
    }
    return decoded(findDecodeEntry(base, true));
}

bool isSourceToDelete(const ListingName& n, const Path& dir) {
    if (runState.decodeCount == 0) return false;
    if (n.extension.equals(".COR")) return isDecodedCorrection(n, dir);
    if (n.extension.equals(".7PL")) return isDecodedSource(n, true);
    if (isPartExtension(n.extension)) return isDecodedSource(n, false);
    return false;
}

}  // namespace

void cleanupPhase(const Path& dir) {
    showMessage(tr("Erfolgreich decodierte Quellfiles werden gelöscht."));
    if (!walkBegin(dir, "*.*")) return;
    while (walkNextEntry()) {
        const ListingName& n = runState.listing;
        if (!isSourceToDelete(n, dir)) continue;
        int err = platform::fileDelete(n.name.c_str());
        if (err != 0) fatalError(err, "cleanupPhase");
    }
    walkFinish();
}
