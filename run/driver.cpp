// The driver: prepares the console, reads the command line, finds the decoder, runs the phases
// under the run flags, closes with a message or the report, and ends with status 0.

#include "run/driver.h"

#include <cstring>

#include "decoder/launch.h"
#include "phases/phases.h"
#include "phases/report.h"
#include "platform/platform.h"
#include "run/command_line.h"
#include "run/console.h"
#include "run/end.h"
#include "run/run_state.h"
#include "run/translate.h"
#include "select/stamp.h"

namespace {

// The longest wildcard a phase appends to the working directory ("*.COR").
constexpr std::size_t longestWildcard = 5;

// The current directory with a separator at its end, so a name or a pattern can follow whole.
// A directory too deep for the program's paths (or for the system's own buffer) is named as
// "." instead: the phases always work in the current directory, and a cut path would name
// another one.
void takeWorkDir() {
    static char cwd[platform::pathCapacity];
    const char sep = platform::dirSeparator();
    Path dir;
    int err = platform::currentDirectory(cwd, sizeof cwd);
    if (err != 0) fatalError(err, "currentDirectory");
    const std::size_t length = std::strlen(cwd);
    const bool endsInSep = length > 0 && cwd[length - 1] == sep;
    if (length > 0 && length + (endsInSep ? 0 : 1) + longestWildcard <= Path::capacity) dir.assign(cwd);
    if (dir.empty()) dir.assign(".");
    if (dir.at(dir.length() - 1) != sep) dir.append(sep);
    runState.workDir = dir;
}

void closingMessage() {
    const RunFlags& f = runState.flags;
    const bool extracting = f.sourceGiven || f.autoExtract || f.scanExtract;
    if (extracting && f.recentOnly) {
        showMessage(tr("Keine entprechenden Files vorhanden !"));
    } else if (extracting) {
        showMessage(tr("Keine Files zum Decodieren extrahiert !"));
    } else if (f.recentOnly) {
        writeLine(tr("Keine neu extrahierten 7Plus-Files vorhanden !"));
    } else {
        writeLine(compose(tr("Keine 7Plus-Files gefunden !"), bell).c_str());
        writeLine(fill(tr("Hilfe mit %s -h"), platform::commandName()).c_str());
    }
}

}  // namespace

void runMain() {
    int err = platform::consoleInit();
    if (err != 0) fatalError(err, "consoleInit");
    setIntensity(false);
    showBanner();
    parseCommandLine();
    takeWorkDir();
    runState.lastResult = locateDecoder(runState.workDir) ? 1 : 0;
    runState.decodeCount = 0;
    RunFlags& f = runState.flags;
    if (f.sourceGiven || f.recentOnly) takeStartStamp();
    if (runState.lastResult != 0) {
        writeLine(compose(fill(tr("7Plus-Decoder %s nicht vorhanden !"), platform::decoderFileName()), bell).c_str());
    } else {
        if (f.scanExtract || f.autoExtract) scanPhase(runState.workDir);
        if (f.sourceGiven) extractFromSource(runState.sourceFile);
        if (!f.decodeOnly) correctionPhase(runState.workDir);
        if (!f.correctOnly) decodePhase(runState.workDir);
        if (f.workDone && f.deleteSources) cleanupPhase(runState.workDir);
        if (!f.workDone) closingMessage();
        if (f.workDone && !f.correctOnly) showStatistics();
    }
    err = platform::consoleRestore();
    if (err != 0) fatalError(err, "runMain");
    endProgram(0);
}
