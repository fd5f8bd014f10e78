// Stamps of the clock and of files, and the age test.

#include "select/stamp.h"

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "platform/files.h"
#include "platform/text_files.h"

namespace {

constexpr PackedStamp nsPerMinute = 60LL * 1000 * 1000 * 1000;

}  // namespace

void takeStartStamp() {
    const PackedStamp now = platform::clockNow();
    runState.startStamp = now;
    runState.cutoffStamp = runState.flags.recentOnly ? now - recentMinutes * nsPerMinute : now;
    // A later batch of a watch takes what changed since the batch before began as well.
    const WatchState& w = runState.watch;
    if (w.laterBatch && w.since < runState.cutoffStamp) runState.cutoffStamp = w.since;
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
    if (choice == againstCutoff && runState.watch.laterBatch) return stamp > runState.cutoffStamp;
    return stamp > runState.startStamp;
}

PackedStamp ageStampOf(const platform::FileIdentity& file) {
    // A file put in place by a rename or unpacked with its old stamps is new by its change time.
    if (runState.watch.laterBatch && file.changed > file.lastWrite) return file.changed;
    return file.lastWrite;
}

bool hasSettled(const platform::FileIdentity& file) {
    WatchState& w = runState.watch;
    if (w.settleMs <= 0 || file.kind == platform::kindNone) return true;
    const PackedStamp last = file.changed != 0 ? file.changed : file.lastWrite;
    const PackedStamp now = w.judgedAt != 0 ? w.judgedAt : platform::stampClockNow();
    // A stamp is taken down to its step (2 s on FAT): the file may be that much younger.
    const PackedStamp settle = w.settleMs * 1000000 + w.stampStep;
    // A stamp far ahead of this clock comes from another clock (or was set by hand): it tells
    // nothing of when the file was written, and waiting for it would wait for ever.
    if (last <= now - settle || last > now + nsPerMinute) return true;
    if (w.settlesAt == 0 || last + settle < w.settlesAt) w.settlesAt = last + settle;
    if (w.unsettledFrom == 0 || last < w.unsettledFrom) w.unsettledFrom = last;
    return false;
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
    if (runState.watch.laterBatch) {
        char real[platform::pathCapacity + 2];
        platform::FileIdentity identity{};
        if (platform::fileArgument(name, real, sizeof real) == 0 &&
            platform::fileIdentity(real, &identity) == 0 && identity.kind == platform::kindFile) {
            stamp = ageStampOf(identity);
        }
    }
    return isStampNew(stamp, choice);
}
