// The statistics report from the decode log.

#include "phases/report.h"

#include "base/console.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/contract.h"
#include "phases/header_reads.h"
#include "phases/sources.h"
#include "phases/walk.h"
#include "select/header.h"

namespace {

// The decode log counts from 1: entries stand in slots 1 to decodeCount, so a loop from 0 would
// read a slot that holds no entry and miss the last one. An entry whose status is neither Decoded
// nor Undecodable appears in neither list of showStatistics, because that calls this with those
// two alone.
void listEntries(DecodeStatus status) {
    const std::uint16_t count = runState.decodeCount;
    for (std::uint16_t i = 1; i <= count; i++) {
        const DecodeEntry& entry = runState.decodeLog[i];
        if (entry.status == status) writeLine(compose("  ", entry.baseName, extSetShown).c_str());
    }
}

}  // namespace

void showStatistics() {
    setIntensity(false);
    const char* heading = tr("Zwirbelhut-Statistik:");
    lineEnd();
    writeLine(heading);
    // The rule under the heading is as wide as the heading.
    Text rule;
    // The heading is translated, so the width is measured at run time, and in columns rather than
    // bytes: a letter such as "ä" takes several bytes in UTF-8 but one column, and a count of
    // bytes would draw the rule too long.
    for (std::size_t i = textColumns(heading); i > 0; i--) rule.append("═");
    writeLine(rule.c_str());
    writeLine(tr("Erfolgreich decodiert:"));
    setIntensity(true);
    listEntries(Decoded);
    setIntensity(false);
    lineEnd();
    writeLine(tr("Nicht decodierbare Files:"));
    setIntensity(true);
    listEntries(Undecodable);
    setIntensity(false);
    lineEnd();
}

namespace {

// Bit k stands for part k, in byte k / 8 at position k % 8, the layout scanSet fills. Part 10 is
// byte 1, bit 2. Parts count from 1, so bit 0 of the first byte stays unused.
bool partHere(const std::uint8_t* bits, std::uint32_t k) { return (bits[k >> 3] >> (k & 7)) & 1u; }

// "NAME: 2 von 3 Teilen", and the missing parts as numbers and ranges ("es fehlen 001, 004-006").
Text partsLine(const BoundedString<12>& original, std::uint16_t parts, std::uint16_t present,
               const std::uint8_t* bits) {
    const Text name = shownName(original.c_str());
    // A set can fail to decode with all its parts present; it then gets the short form, since the
    // search below would find no gap and leave an empty list.
    if (present >= parts)
        return compose("  ",
                       fill(tr("%s: %s von %s Teilen"), name, decimalText(present), decimalText(parts)));
    Text missing;
    // The counter is wider than parts, so that k can pass even the largest 16-bit count and end
    // the loop.
    for (std::uint32_t k = 1; k <= parts; k++) {
        if (partHere(bits, k)) continue;
        // A gap is followed to its end and written as one range. With 6 parts, of which 2 and 3
        // are present, k = 1 gives "001"; k = 4 runs on to last = 6 and gives "004-006". Setting k
        // to last makes the loop go on behind the gap instead of listing 005 and 006 again.
        std::uint32_t last = k;
        while (last + 1 <= parts && !partHere(bits, last + 1)) last++;
        if (!missing.empty()) missing.append(", ");
        missing.append(decimalText(k, 3));
        if (last > k) missing.append(compose("-", decimalText(last, 3)));
        k = last;
    }
    const char* form = parts - present == 1 ? tr("%s: %s von %s Teilen, es fehlt %s")
                                            : tr("%s: %s von %s Teilen, es fehlen %s");
    return compose("  ", fill(form, name, decimalText(present), decimalText(parts), missing));
}

// The sections are written one after the other; before the first, a blank line where the
// statistics did not end with one.
struct Findings {
    bool started;
    bool blankFirst;
};

// Called before whatever output may turn out to be the first, as no caller knows whether an
// earlier section had lines. The started flag makes later calls do nothing.
void startFindings(Findings* f) {
    if (f->started) return;
    f->started = true;
    if (f->blankFirst) lineEnd();
}

// A section: its heading, then the lines, highlighted; nothing where no entry has one.
template <typename LineOf>
void section(Findings* f, const char* heading, LineOf lineOf, std::uint16_t count) {
    // The heading waits until lineOf has accepted an entry, so an empty section leaves no trace,
    // not even its closing blank line. lineOf gets indices from 0 and returns false to pass an
    // entry over; what it left in line is then ignored.
    bool headed = false;
    for (std::uint16_t i = 0; i < count; i++) {
        Text line;
        if (!lineOf(i, &line)) continue;
        if (!headed) {
            startFindings(f);
            writeLine(heading);
            setIntensity(true);
            headed = true;
        }
        writeLine(line.c_str());
    }
    if (!headed) return;
    setIntensity(false);
    lineEnd();
}

// The orphan's header is read afresh from its file, and its base name with that header leads
// scanSet to the other parts. As scanSet counts part 1 only when the header it is given is that of
// part 1, a header of a later part reports 001 as missing. No line comes out when the header no
// longer gives a name and a part count.
bool orphanLine(std::uint16_t i, Text* line) {
    const BoundedString<12>& listed = runState.orphans[i];
    ListingName split;
    splitName(listed.c_str(), &split);
    PartHeader header{};
    SetKey key{};
    judgeHeaderRead(readPartHeader(Text(listed), &header, &key.stamp, &key.stamped), Text(listed));
    if (!header.found || header.original.empty() || header.parts == 0) return false;
    const SetFiles& files = scanSet(split.baseName, false, header, key);
    *line = partsLine(header.original, files.parts, files.present, files.presentBits);
    return true;
}

// The sets of the log that could not be decoded, then those without their first part.
bool incompleteLine(std::uint16_t i, Text* line) {
    // One index runs over two tables. With 3 log entries and 2 orphans, i = 0 to 2 reads
    // decodeLog[1] to decodeLog[3], and i = 3 and 4 reads orphans[0] and orphans[1]. The caller
    // must pass the sum of both counts.
    if (i >= runState.decodeCount)
        return orphanLine(static_cast<std::uint16_t>(i - runState.decodeCount), line);
    const DecodeEntry& e = runState.decodeLog[i + 1];
    // Without a name or a part count from the header there is nothing to reckon the missing parts
    // from; such an entry still stands in the list of showStatistics.
    if (e.status != Undecodable || e.original.empty() || e.parts == 0) return false;
    *line = partsLine(e.original, e.parts, e.present, e.presentBits);
    return true;
}

// The entry's set and the file its original stands in (a set remembered as decoded whose file
// is gone shows its original's name).
bool entryLine(std::uint16_t i, DecodeStatus status, Text* line) {
    const DecodeEntry& e = runState.decodeLog[i + 1];
    if (e.status != status) return false;
    const char* file = !e.written.empty() ? e.written.c_str() : e.original.c_str();
    if (file[0] == '\0') return false;
    *line = compose("  ", e.baseName, e.singlePart ? extSinglePart : extSetShown, ": ", shownName(file));
    return true;
}

}  // namespace

void showFindings() {
    const std::uint16_t count = runState.decodeCount;
    Findings f{false, !runState.flags.workDone || runState.flags.correctOnly};
    section(&f, tr("Unvollständige oder beschädigte Sets:"), incompleteLine,
            static_cast<std::uint16_t>(count + runState.orphanCount));
    section(
        &f, tr("Geschriebene Files:"),
        [](std::uint16_t i, Text* line) { return entryLine(i, Decoded, line); }, count);
    section(
        &f, tr("Schon früher decodiert, nicht noch einmal:"),
        [](std::uint16_t i, Text* line) { return entryLine(i, DecodedBefore, line); }, count);
    section(
        &f, tr("Nicht decodiert, ein anderes File steht unter dem Namen des Originals:"),
        [](std::uint16_t i, Text* line) { return entryLine(i, OriginalTaken, line); }, count);
    // The two counts are single lines without a heading, so they bypass section and must call
    // startFindings themselves, in case no section above had a line.
    if (runState.sourcesDeleted > 0) {
        startFindings(&f);
        writeLine(fill(tr("Gelöschte Quellfiles: %s"), decimalText(runState.sourcesDeleted)).c_str());
    }
    if (runState.mailsPassedOver > 0) {
        startFindings(&f);
        writeLine(
            fill(tr("Unveränderte Mails übergangen: %s"), decimalText(runState.mailsPassedOver)).c_str());
    }
}

void showWaitingSets(const WaitingSet* sets, std::uint16_t count) {
    Findings f{false, false};
    section(
        &f, tr("Es warten noch:"),
        [sets, count](std::uint16_t i, Text* line) {
            // The same joined index as in incompleteLine: the caller's list first, then the
            // orphans of the run state.
            if (i >= count) return orphanLine(static_cast<std::uint16_t>(i - count), line);
            const WaitingSet& w = sets[i];
            PartHeader first{};
            SetKey key{};
            const BoundedString<12> listed = compose(w.baseName, w.singlePart ? ".7PL" : ".P01");
            // The list holds what was known when the set was entered. The first part is read
            // again, because it may be gone by now or its name may belong to another original;
            // either drops the line.
            if (readFirstPart(listed, &first, &key) != 0 || !first.found ||
                !first.original.equals(w.original))
                return false;
            // The parts are counted at the time of the report, so one that arrived after the set
            // was listed is shown as present. The result lies in the shared scannedSet and is used
            // up before the next entry is scanned.
            const SetFiles& files = scanSet(w.baseName, w.singlePart, first, key);
            *line = partsLine(first.original, files.parts, files.present, files.presentBits);
            return true;
        },
        static_cast<std::uint16_t>(count + runState.orphanCount));
}
