// The statistics report from the decode log.

#include "phases/report.h"

#include "run/console.h"
#include "run/run_state.h"

namespace {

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
    writeLine("\r\nZwirbelhut-Statistik:");
    writeLine("═════════════════════");
    writeLine("Erfolgreich decodiert:");
    setIntensity(true);
    listEntries(Decoded);
    setIntensity(false);
    writeLine("\r\nNicht decodierbare Files:");
    setIntensity(true);
    listEntries(Undecodable);
    setIntensity(false);
    lineEnd();
}
