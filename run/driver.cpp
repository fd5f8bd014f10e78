// The driver: prepares the console, reads the command line, finds the decoder, runs the phases
// under the run flags, closes with a message or the report, and ends with status 0.

#include "run/driver.h"

#include <cstring>

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/launch.h"
#include "decoder/links.h"
#include "phases/memory.h"
#include "phases/phases.h"
#include "phases/report.h"
#include "platform/files.h"
#include "platform/path_parts.h"
#include "run/command_line.h"
#include "run/watch.h"
#include "select/stamp.h"

namespace {

// The longest wildcard a phase appends to the working directory.
constexpr std::size_t longestWildcard = sizeof correctionWildcard - 1;

// The current directory with a separator at its end, so a name or a pattern can follow whole.
// A directory too deep for the program's paths (or for the system's own buffer) is named as
// "." instead: the phases always work in the current directory, and a cut path would name
// another one.
void takeWorkDir() {
    char cwd[platform::pathCapacity];
    Path dir;
    int err = platform::currentDirectory(cwd, sizeof cwd);
    if (err != 0) fatalError(err, "currentDirectory");
    const std::size_t length = std::strlen(cwd);
    const bool endsInSep = length > 0 && platform::isDirSeparator(cwd[length - 1]);
    if (length > 0 && length + (endsInSep ? 0 : 1) + longestWildcard <= Path::capacity) dir.assign(cwd);
    if (dir.empty()) dir.assign(".");
    if (!platform::isDirSeparator(dir.at(dir.length() - 1))) dir.append(platform::dirSeparator());
    runState.workDir = dir;
}

// A named file that is there must be a regular file: a directory, a FIFO or a device would
// hold the coder up or make it spin. A name that is not there goes on to the coder as ever.
void checkSourceKind() {
    if (!runState.flags.sourceGiven) return;
    // The file the coder would be given: the real spelling of the name.
    char word[platform::pathCapacity + 2];
    if (platform::fileArgument(runState.sourceFile.c_str(), word, sizeof word) != 0) return;
    platform::FileIdentity identity{};
    if (platform::fileIdentity(word, &identity) != 0) return;
    // A name that is not there still goes to the coder, but the run cannot end as a good one.
    runState.sourceMissing = identity.kind == platform::kindNone;
    if (identity.kind == platform::kindNone || identity.kind == platform::kindFile) return;
    showMessage(
        compose(fill(tr("%s ist kein gewöhnliches File !"), shownName(runState.sourceFile.c_str())), bell));
    endProgram(6);
}

// One run at a time in a directory: a second one there ends at once, touching nothing. Where the
// file system keeps no locks the run says so once and goes on without one.
void lockWorkDir() {
    int err = 0;
    switch (platform::directoryLock(runState.workDir.c_str(), &err)) {
        case platform::lockTaken:
            // No other run works here now: a link of the program's form is a killed run's.
            sweepLeftoverLinks();
            return;
        case platform::lockBusy:
            showMessage(
                compose(tr("In diesem Verzeichnis arbeitet schon ein anderer Lauf von Zwirbelhut !"), bell));
            endProgram(exitDirectoryBusy);
        default:
            showMessage(
                tr("Das Verzeichnis lässt sich nicht sperren, Zwirbelhut arbeitet ohne Sperre weiter."));
            return;
    }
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
    } else if (runState.decodeCount == 0 && runState.orphanCount == 0) {
        // Sets that were passed over or lack their first part are named by the findings instead.
        writeLine(compose(tr("Keine 7Plus-Files gefunden !"), bell).c_str());
        writeLine(fill(tr("Hilfe mit %s -h"), platform::commandName()).c_str());
    }
}

// "--version" under the banner that names the version: the licence, and the decoder that a run
// here would start, found as a run finds it (or that none is found); then status 0.
[[noreturn]] void showVersion() {
    writeLine(tr("Lizenz: MIT"));
    const char* name = platform::decoderFileName();
    if (locateDecoder(runState.workDir)) {
        writeLine(
            fill(tr("7PLUS-Decoder: keiner gefunden, %s liegt weder im aktuellen Verzeichnis noch auf PATH."),
                 name)
                .c_str());
    } else {
        // The path, however long, stands whole where the message has its "%s"; a decoder found
        // under its bare name lies in the current directory and is named in full.
        // TRANSLATORS: %s is the decoder's path; keep it as "%s", once.
        const char* form = tr("7PLUS-Decoder: %s");
        const char* at = std::strstr(form, "%s");
        Text before;
        before.assign(form, at != nullptr ? static_cast<std::size_t>(at - form) : std::strlen(form));
        writeText(before.c_str());
        if (at != nullptr) {
            if (!platform::hasDirectoryPart(runState.decoderPath.c_str()))
                writeShownName(runState.workDir.c_str());
            writeShownName(runState.decoderPath.c_str());
            writeText(at + 2);
        }
        lineEnd();
    }
    const int err = platform::consoleRestore();
    if (err != 0) fatalError(err, "showVersion");
    endProgram(0);
}

// Sets whose original stood before this run were not decoded, but their sources go as a
// decode's would.
bool decodedBeforeHere() {
    for (std::uint16_t i = 1; i <= runState.decodeCount; i++) {
        if (runState.decodeLog[i].status == DecodedBefore) return true;
    }
    return false;
}

}  // namespace

void runBatch() {
    RunFlags& f = runState.flags;
    loadMemory();
    if (f.scanExtract || f.autoExtract) scanPhase(runState.workDir);
    if (f.sourceGiven) extractFromSource(runState.sourceFile);
    settleExtracted();
    if (!f.decodeOnly) correctionPhase(runState.workDir);
    if (!f.correctOnly) decodePhase(runState.workDir);
    if ((f.workDone || decodedBeforeHere()) && f.deleteSources) cleanupPhase();
    saveMemory();
    if (f.watchFolder) {
        finishBatch();
        return;
    }
    if (!f.workDone) closingMessage();
    if (f.workDone && !f.correctOnly) showStatistics();
    showFindings();
}

void finishBatch() {
    // A batch of a watch that had nothing to do says nothing: no closing message, no report.
    if (!runState.watch.shown) return;
    const RunFlags& f = runState.flags;
    if (f.workDone && !f.correctOnly) showStatistics();
    showFindings();
}

void runMain() {
    int err = platform::consoleInit();
    if (err != 0) fatalError(err, "consoleInit");
    setIntensity(false);
    showBanner();
    const bool versionAsked = parseCommandLine();
    if (!versionAsked) checkWatchOptions();
    takeWorkDir();
    if (versionAsked) showVersion();
    checkSourceKind();
    runState.lastResult = locateDecoder(runState.workDir) ? 1 : 0;
    runState.decodeCount = 0;
    RunFlags& f = runState.flags;
    if (f.sourceGiven || f.recentOnly) takeStartStamp();
    int status = 0;
    if (runState.lastResult != 0) {
        writeLine(compose(fill(tr("7Plus-Decoder %s nicht vorhanden !"), platform::decoderFileName()), bell)
                      .c_str());
        status = exitNoDecoder;
    } else {
        lockWorkDir();
        if (f.watchFolder) watchFolder();
        runBatch();
        if (runState.sourceMissing) status = exitSourceMissing;
    }
    err = platform::consoleRestore();
    if (err != 0) fatalError(err, "runMain");
    endProgram(status);
}
