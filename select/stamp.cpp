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

// Reads workDir and recentOnly from the run state, so both must be set before.
void takeStartStamp() {
    PackedStamp now = platform::clockNow();
    PackedStamp step = platform::stampStep(runState.workDir.c_str());
    // Rounded down to a multiple of the step: with step 10, 57 becomes 50, so a file stamped 50
    // still passes the >= in isFileNewer. The test also keeps a step of 0 from the division.
    if (step > 1) now -= now % step;
    runState.startStamp = now;
    runState.cutoffStamp = runState.flags.recentOnly ? now - recentMinutes * nsPerMinute : now;
}

bool isFileNewer(const char* name, StampChoice choice) {
    platform::TextFile file{};
    if (platform::textOpen(name, &file) != 0) {
        showMessage(fill(tr("Fehler beim Öffnen von %s"), shownName(name)));
        return false;
    }
    PackedStamp stamp = 0;
    // An unreadable stamp counts as 0, so the file is older than any positive limit.
    if (platform::textStamp(&file, &stamp) != 0) stamp = 0;
    int err = platform::textClose(&file);
    if (err != 0) fatalError(err, "isFileNewer");
    return stamp >= (choice == againstStart ? runState.startStamp : runState.cutoffStamp);
}
