// Stamps of the clock and of files, and the age test.

#include "select/stamp.h"

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "platform/files.h"

namespace {

constexpr PackedStamp nsPerMinute = 60LL * 1000 * 1000 * 1000;

}  // namespace

void takeStartStamp() {
    const PackedStamp now = platform::clockNow();
    runState.startStamp = now;
    runState.cutoffStamp = runState.flags.recentOnly ? now - recentMinutes * nsPerMinute : now;
    runState.stampAwaited = false;
    runState.stampTaken = true;
}

void awaitStampClock() {
    if (!runState.stampTaken || runState.stampAwaited) return;
    runState.stampAwaited = true;
    const PackedStamp step = platform::stampStep("");
    const PackedStamp start = runState.startStamp;
    // The first moment whose stamp lies after the start: the next tick, or on FAT the next step.
    const PackedStamp target = step > 1 ? start - start % step + step : start + 1;
    for (;;) {
        const PackedStamp now = platform::stampClockNow();
        if (now >= target) return;
        const PackedStamp waitMs = (target - now) / 1000000 + 1;
        platform::sleepMs(waitMs < 2000 ? static_cast<int>(waitMs) : 2000);
    }
}

bool isStampNew(PackedStamp stamp, StampChoice choice) {
    // "/t" counts a file from the cutoff on; otherwise only what was written after the start.
    if (choice == againstCutoff && runState.flags.recentOnly) return stamp >= runState.cutoffStamp;
    return stamp > runState.startStamp;
}

bool isFileNewer(const char* name, StampChoice choice) {
    platform::TextFile file{};
    const int openErr = platform::textOpen(name, &file);
    if (openErr != 0 && platform::errorOfTheMachine(openErr)) fatalError(openErr, "isFileNewer");
    if (openErr != 0) {
        showMessage(fill(tr("Fehler beim Öffnen von %s"), shownName(name)));
        return false;
    }
    PackedStamp stamp = 0;
    if (platform::textStamp(&file, &stamp) != 0) stamp = 0;
    int err = platform::textClose(&file);
    if (err != 0) fatalError(err, "isFileNewer");
    return isStampNew(stamp, choice);
}
