// Decoder search and start. The decoder gets an argument vector, never a shell command line,
// so no character of a file name is ever interpreted.

#include "decoder/launch.h"

#include <cstring>

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "decoder/links.h"
#include "platform/files.h"
#include "platform/path_parts.h"
#include "select/stamp.h"

namespace {

// A program is looked for as the system starts it, by its exact name; other files are found
// regardless of case.
bool counts(const Path& path, bool programOnly) {
    platform::FileInfo info =
        programOnly ? platform::programInfo(path.c_str()) : platform::fileInfo(path.c_str());
    return info.kind == platform::kindFile && (!programOnly || info.executable);
}

constexpr int maxOptionWords = static_cast<int>(maxOptionBytes);  // one byte an option at least

}  // namespace

Path searchDirList(const char* name, const char* list, bool programOnly, bool (*accept)(const Path&)) {
    Path found(name);
    if (found.length() == std::strlen(name) && counts(found, programOnly) &&
        (accept == nullptr || accept(found))) {
        return found;
    }
    const char listSep = platform::listSeparator();
    const char sepText[2] = {platform::dirSeparator(), '\0'};
    if (list == nullptr || list[0] == '\0') return Path();
    // The whole list is searched; an entry too long to hold with the name is passed over.
    for (const char* start = list;;) {
        const char* end = std::strchr(start, listSep);
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        Path entry;
        if (length > 0 && length <= Path::capacity) entry.assign(start, length);
        // An entry that ends in a separator, or a drive alone ("A:", that drive's current
        // directory), takes the name as it is.
        const bool needsSep = length > 0 && !platform::isDirSeparator(entry.at(entry.length() - 1));
        Path candidate;
        if (entry.length() == length && composePath(&candidate, entry, needsSep ? sepText : "", name) &&
            counts(candidate, programOnly) && (accept == nullptr || accept(candidate))) {
            return candidate;
        }
        if (end == nullptr) break;
        start = end + 1;
    }
    return Path();
}

namespace {

// The candidate lies in the current directory (by the directory's identity, however named).
bool inCurrentDirectory(const Path& candidate) {
    const char* name = platform::lastPart(candidate.c_str());
    if (name == candidate.c_str()) return true;
    Path dir;
    dir.assign(candidate.c_str(), static_cast<std::size_t>(name - candidate.c_str()));
    platform::FileIdentity here{};
    platform::FileIdentity there{};
    if (platform::fileIdentity(".", &here) != 0 || platform::fileIdentity(dir.c_str(), &there) != 0)
        return false;
    return platform::sameFile(here, there);
}

// No one but the user and root may change the entry or its directory (a sticky directory keeps
// others from another's entries).
bool guardedWell(const platform::Guarded& g) {
    return g.ownedByUserOrRoot && !g.writableByOthers && g.dirOwnedByUserOrRoot &&
           (!g.dirWritableByOthers || g.dirSticky);
}

// Anyone who may change the directory, the entry itself, or where the entry is a link, the file
// that would run or its directory, could have put another program there.
bool trustedHere(const Path& candidate) {
    platform::EntryGuard guard{};
    if (platform::entryGuard(candidate.c_str(), &guard) != 0) return false;
    if (!guard.known) return true;
    return guardedWell(guard.entry) && (!guard.link || guardedWell(guard.target));
}

bool acceptDecoder(const Path& candidate) {
    if (!inCurrentDirectory(candidate) || trustedHere(candidate)) return true;
    if (!runState.decoderPassedOver) {
        runState.decoderPassedOver = true;
        showMessage(fill(
            tr("%s im aktuellen Verzeichnis wird übergangen, da es nicht Ihnen oder root gehört oder andere es ändern können."),
            platform::decoderFileName()));
    }
    return false;
}

}  // namespace

bool locateDecoder(const Path& list) {
    const char* name = platform::decoderFileName();
    Path found = searchDirList(name, list.c_str(), true, acceptDecoder);
    if (found.empty()) found = searchDirList(name, platform::envValue("PATH"), true, acceptDecoder);
    if (found.empty()) return true;
    runState.decoderPath = found;
    runState.decoderHere = inCurrentDirectory(found);
    return false;
}

bool decoderTakes(const char* fileName, const char* shown) {
    if (decoderReaches(fileName)) return true;
    showMessage(fill(tr("Name für 7PLUS nicht lesbar, übergangen: %s"), shown));
    return false;
}

OutcomeCode runDecoder(const char* fileName, bool extract, bool wholeSet) {
    const Path& path = runState.decoderPath;
    BoundedString<maxOptionsJoined> options(runState.decoderOptions);
    const char* argv[3 + maxOptionWords + 1];
    // The file's word on the decoder's command line: its real spelling, never read as an option.
    char fileWord[platform::pathCapacity + 2];
    int argc = 0;
    argv[argc++] = path.c_str();
    if (decoderWord(fileName, extract, wholeSet, fileWord, sizeof fileWord) != 0) {
        showMessage(tr("Fehler beim Aufruf von 7PLUS"));
        endProgram(1);
    }
    argv[argc++] = fileWord;
    if (extract) argv[argc++] = "-x";
    // Split the options at their blanks, in place.
    for (std::size_t i = 0; i < options.length() && argc < 3 + maxOptionWords;) {
        while (i < options.length() && options.data[i] == ' ') options.data[i++] = '\0';
        if (i >= options.length()) break;
        argv[argc++] = options.data + i;
        while (i < options.length() && options.data[i] != ' ') i++;
    }
    argv[argc] = nullptr;

    // The decoder of the current directory is judged again right before each start: another
    // may have changed it since.
    if (runState.decoderHere && !acceptDecoder(path)) {
        if (locateDecoder(runState.workDir)) {
            showMessage(tr("Fehler beim Aufruf von 7PLUS"));
            endProgram(1);
        }
        argv[0] = path.c_str();
    }
    // A watch asked to stop starts no decoder any more; one that goes on writes its heading first,
    // as the decoder's output goes to the console by itself.
    stopIfRequested();
    writeDueHeading();
    int err = platform::consoleFlush();
    if (err != 0) fatalError(err, "runDecoder");
    // What the decoder writes must never look older than the start of the run.
    awaitStampClock();
    platform::ProgramResult result{};
    const int started = platform::runProgram(path.c_str(), argv, &result);
    takeLinksBack();
    if (started != 0) {
        showMessage(tr("Fehler beim Aufruf von 7PLUS"));
        endProgram(1);
    }
    runState.watch.coderEndedAt = platform::clockNow();
    if (result.unbound && !runState.decoderUnboundShown) {
        runState.decoderUnboundShown = true;
        showMessage(tr(
            "7PLUS lässt sich nicht an Zwirbelhut binden: wird Zwirbelhut vorzeitig beendet, läuft 7PLUS allein weiter."));
    }
    return static_cast<OutcomeCode>(result.kind * 256 + (result.exitCode & 0xFF));
}
