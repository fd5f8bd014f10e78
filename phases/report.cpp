// The statistics report from the decode log.

#include "phases/report.h"

#include "base/console.h"
#include "base/run_state.h"
#include "base/translate.h"

namespace {

// The log is filled from index 1 up to and including decodeCount; slot 0 holds no entry, which
// lets an owner of 0 in the noted sources mean "none yet".
void listEntries(DecodeStatus status) {
    const std::uint16_t count = runState.decodeCount;
    for (std::uint16_t i = 1; i <= count; i++) {
        const DecodeEntry& entry = runState.decodeLog[i];
        if (entry.status == status) writeLine(compose("  ", entry.baseName, ".Pxx").c_str());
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
    // Counted in columns, not bytes, because the heading may be translated: the German one has 21
    // columns and gets 21 signs.
    for (std::size_t i = textColumns(heading); i > 0; i--) rule.append("═");
    writeLine(rule.c_str());
    writeLine(tr("Erfolgreich decodiert:"));
    // Only the names stand between the intensity switches, so headings and later output keep
    // normal intensity.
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
