// The program's ends. Nothing else calls platformExit.

#include "base/end.h"

#include "base/bounded_string.h"
#include "base/run_state.h"
#include "platform/platform.h"

void endProgram(int status) {
    int err = platform::consoleFlush();
    if (err != 0) fatalError(err, "endProgram");
    platform::platformExit(status);
}

void fatalError(int errorNumber, const char* place) {
    // What the console still holds comes before the report, if it can be written at all.
    platform::consoleFlush();
    char digits[4] = {static_cast<char>('0' + errorNumber / 100 % 10),
                      static_cast<char>('0' + errorNumber / 10 % 10),
                      static_cast<char>('0' + errorNumber % 10), '\0'};
    Text report = compose("Runtime error ", errorNumber > 999 ? "999" : digits, " at ", place, ".");
    platform::errorLine(report.c_str());
    platform::platformExit(errorNumber);
}

void setStopEnd(StopEnd end) { runState.stopEnd = end; }

void stopIfRequested() {
    if (runState.stopEnd == nullptr || !platform::stopRequested()) return;
    const StopEnd end = runState.stopEnd;
    // Once: the end itself may come back here (its report reads the directory).
    runState.stopEnd = nullptr;
    end();
}
