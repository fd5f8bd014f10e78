// The watch ("/w"). Its divisions, in this order:
//   the settle time and the refusals        checkWatchOptions
//   one batch                               its start and end, the named file, the pause after
//                                           an extraction
//   the end                                 the last batch's report and the summary
//   the loop                                the one wait, the settle, the listing where the
//                                           system reports nothing
// Each batch is a run of its own (the driver's runBatch: its logs, names, memory and report); the
// watch keeps only counts and the sets that wait (runState.watch). While nothing happens the
// program sleeps in one wait of the platform, woken only by a change, a key or a stop.

#include "run/watch.h"

#include "base/console.h"
#include "base/end.h"
#include "base/run_state.h"
#include "base/translate.h"
#include "phases/memory.h"
#include "phases/report.h"
#include "phases/sources.h"
#include "phases/walk.h"
#include "platform/files.h"
#include "run/driver.h"
#include "select/stamp.h"

namespace {

constexpr std::int64_t defaultSettleMs = 2000;
constexpr std::int64_t shortestSettleMs = 100;
constexpr std::int64_t longestSettleMs = 3600 * 1000;
// Where the system reports no changes, the directory is listed this often.
constexpr PackedStamp listingEvery = 10LL * 1000 * 1000 * 1000;
constexpr PackedStamp nsPerMs = 1000000;

// ---- The settle time and the refusals --------------------------------------------------------

// Seconds as "2", "0.5" or "1,5" (at most three decimals) into milliseconds; false for anything
// else or a time out of range.
bool settleFromText(const char* text, std::int64_t* ms) {
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int decimals = 0;
    bool digits = false;
    bool point = false;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p >= '0' && *p <= '9') {
            digits = true;
            if (!point) {
                whole = whole * 10 + (*p - '0');
                if (whole > longestSettleMs / 1000) return false;
            } else if (decimals++ < 3) {
                fraction = fraction * 10 + (*p - '0');
            } else {
                return false;
            }
        } else if ((*p == '.' || *p == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    for (; decimals < 3; decimals++) fraction *= 10;
    *ms = whole * 1000 + fraction;
    return digits && *ms >= shortestSettleMs && *ms <= longestSettleMs;
}

Text settleShown(std::int64_t ms) {
    if (ms % 1000 == 0) return compose(decimalText(static_cast<std::uint64_t>(ms / 1000)), " s");
    return compose(decimalText(static_cast<std::uint64_t>(ms)), " ms");
}

// ---- One batch -------------------------------------------------------------------------------

// The first line of a batch's output: the local time, as a log wants it.
BoundedString<32> timeHeading() {
    const platform::LocalTime t = platform::localTimeOf(platform::clockNow());
    auto two = [](int v) { return decimalText(static_cast<std::uint64_t>(v), 2); };
    return BoundedString<32>(compose(decimalText(static_cast<std::uint64_t>(t.year), 4), "-", two(t.month),
                                     "-", two(t.day), " ", two(t.hour), ":", two(t.minute), ":",
                                     two(t.second)));
}

// The next output begins with the time.
void headNextOutput() {
    WatchState& w = runState.watch;
    w.heading = timeHeading();
    w.headingDue = true;
    w.shown = false;
}

platform::FileIdentity sourceNow() {
    char real[platform::pathCapacity + 2];
    platform::FileIdentity identity{};
    if (platform::fileArgument(runState.sourceFile.c_str(), real, sizeof real) != 0 ||
        platform::fileIdentity(real, &identity) != 0) {
        identity = platform::FileIdentity{};
    }
    return identity;
}

// A named file is extracted from again only once it has changed since and settled.
bool sourceDue() {
    WatchState& w = runState.watch;
    if (!w.sourceNamed) return false;
    const platform::FileIdentity now = sourceNow();
    if (now.kind != platform::kindFile || platform::sameFileUnchanged(now, w.sourceSeen)) return false;
    if (!hasSettled(now)) return false;
    w.sourceSeen = now;
    return true;
}

// Everything a run begins with afresh; what is told once is told once for the whole watch.
void resetBatch() {
    RunState& r = runState;
    r.flags.workDone = false;
    r.flags.leavePhase = false;
    r.lastResult = 0;
    r.decodeCount = 0;
    r.correctionSlot = 1;
    r.notedCount = 0;
    r.stampTaken = false;
    r.stampAwaited = false;
    r.sourceMissing = false;
    r.mailsPassedOver = 0;
    r.sourcesDeleted = 0;
    platform::namesForget();
}

void beginBatch(bool first) {
    WatchState& w = runState.watch;
    w.laterBatch = !first;
    w.settlesAt = 0;
    w.unsettledFrom = 0;
    w.coderEndedAt = 0;
    w.changedMeanwhile = false;
    w.judgedAt = 0;
    w.batchCut = false;
    w.inBatch = true;
    headNextOutput();
    if (first) return;
    resetBatch();
    runState.flags.sourceGiven = sourceDue();
    takeStartStamp();
}

bool sameWaiting(const WaitingSet& w, const DecodeEntry& e) {
    return w.singlePart == e.singlePart && w.baseName.equals(e.baseName);
}

// The log's sets into the watch's counts and its table of sets that wait.
void takeLog() {
    WatchState& w = runState.watch;
    for (std::uint16_t i = 1; i <= runState.decodeCount; i++) {
        const DecodeEntry& e = runState.decodeLog[i];
        if (e.status == Decoded) w.decoded++;
        std::uint16_t at = 0;
        while (at < w.waitingCount && !sameWaiting(w.waiting[at], e)) at++;
        if (e.status == Decoded || e.status == DecodedBefore) {
            if (at < w.waitingCount) w.waiting[at] = w.waiting[--w.waitingCount];
        } else if (e.status == Undecodable && !e.original.empty() && e.parts > 0) {
            if (at == w.waitingCount && w.waitingCount < maxWaitingSets) w.waitingCount++;
            if (at < w.waitingCount) w.waiting[at] = WaitingSet{e.baseName, e.singlePart, e.original};
        }
    }
}

// What a batch leaves for the next: the counts, the sets that wait, and from when on files are
// new to it (a batch cut short leaves that as it was, so the next one takes the rest).
void endBatch(PackedStamp began) {
    WatchState& w = runState.watch;
    const int err = platform::consoleFlush();
    if (err != 0) fatalError(err, "watchFolder");
    w.inBatch = false;
    takeLog();
    // A batch cut short that started no decoder would be cut short again at the same place: the
    // rest then waits for a change, as any set does.
    if (w.batchCut && w.coderEndedAt == 0) w.batchCut = false;
    if (w.batchCut) return;
    w.since = began;
    if (w.unsettledFrom != 0 && w.unsettledFrom <= began) w.since = w.unsettledFrom - 1;
}

// ---- The end ---------------------------------------------------------------------------------

[[noreturn]] void endWatch() {
    setStopEnd(nullptr);
    WatchState& w = runState.watch;
    if (w.inBatch) {
        // Asked to stop between two files: what the batch did is kept and reported.
        saveMemory();
        finishBatch();
        takeLog();
        w.inBatch = false;
    }
    headNextOutput();
    showMessage(w.decoded == 1 ? Text(tr("Beobachtung beendet: 1 Set decodiert."))
                               : fill(tr("Beobachtung beendet: %s Sets decodiert."), decimalText(w.decoded)));
    showWaitingSets(w.waiting, w.waitingCount);
    const int err = platform::consoleRestore();
    if (err != 0) fatalError(err, "watchFolder");
    endProgram(0);
}

// ---- The loop --------------------------------------------------------------------------------

void tellBlind() {
    showMessage(tr("Dieses Verzeichnis meldet keine Änderungen: Zwirbelhut sieht alle 10 Sekunden nach."));
    const int err = platform::consoleFlush();
    if (err != 0) fatalError(err, "watchFolder");
}

// A print of the directory as a listing shows it: every name and what it holds, read anew.
std::uint64_t listingPrint() {
    platform::namesForget();
    std::uint64_t print = fingerprintStart;
    std::uint32_t index = 0;
    if (!walkStart(runState.workDir, "*.*")) return print;
    while (walkNext()) {
        platform::FileIdentity identity{};
        listedIdentity(runState.listing.name.c_str(), &identity);
        print = fingerprintWith(print, index++, identity);
        const BoundedString<12>& name = runState.listing.name;
        print = fingerprintWithBytes(print, name.c_str(), name.length());
    }
    walkEnd();
    return print;
}

// A key at the terminal: Esc ends the watch; any other is passed over. False when no key will
// come from there any more.
bool takeKey() {
    int code = 0;
    const int status = platform::readKey(&code);
    if (status == platform::keyBreak) stopIfRequested();
    if (status != platform::keyOk) return false;
    if (code == keyEsc) endWatch();
    // A special key reads as 0 and then its scan code.
    if (code == 0) platform::readKey(&code);
    return true;
}

// The moment a batch begins, on the clock files are stamped with: a file written after it
// carries a later stamp (or, in the stamp step of the file system, one no earlier than it).
PackedStamp batchBegins() { return platform::stampClockNow() - runState.watch.stampStep; }

void runLaterBatch() {
    const PackedStamp began = batchBegins();

    beginBatch(false);
    runBatch();
    endBatch(began);
}

// What the loop knows between its waits.
struct Loop {
    bool keys;                // keys are read at the terminal
    bool blind;               // the system reports no changes here: the directory is listed
    bool pending;             // a change has come since the latest batch
    PackedStamp lastChange;   // ... the latest of them
    PackedStamp nextListing;  // when the directory is listed next (blind)
    std::uint64_t listed;     // the print of the latest listing
};

// A batch's own waits, or a log full, call for the next batch as a change does.
void afterBatch(Loop* loop) {
    const WatchState& w = runState.watch;
    if (!w.changedMeanwhile && !w.batchCut) return;
    loop->pending = true;
    loop->lastChange = platform::clockNow();
}

// The milliseconds the wait may last: until the first moment something is due (the change has
// settled, a file passed over unsettled has, the next listing); -1 when nothing is.
int waitMs(const Loop& loop) {
    const WatchState& w = runState.watch;
    PackedStamp due = loop.pending ? loop.lastChange + w.settleMs * nsPerMs : 0;
    if (w.settlesAt != 0 && (due == 0 || w.settlesAt < due)) due = w.settlesAt;
    if (loop.blind && (due == 0 || loop.nextListing < due)) due = loop.nextListing;
    if (due == 0) return -1;
    const PackedStamp left = (due - platform::clockNow()) / nsPerMs + 1;
    return left < 0 ? 0 : static_cast<int>(left);
}

// Where nothing is reported: a listing unlike the one before is a change, possibly older than
// the settle time, so the batch comes at once and judges each file by its stamps.
void listIfDue(Loop* loop, PackedStamp now) {
    if (!loop->blind || now < loop->nextListing) return;
    loop->nextListing = now + listingEvery;
    const std::uint64_t print = listingPrint();
    if (print != loop->listed) {
        loop->pending = true;
        loop->lastChange = now - runState.watch.settleMs * nsPerMs;
    }
    loop->listed = print;
}

// One wait and what woke it; true when a batch is due.
bool wake(Loop* loop) {
    switch (platform::idleWait(waitMs(*loop), loop->keys)) {
        case platform::idleStop:
            endWatch();
        case platform::idleKey:
            loop->keys = takeKey();
            return false;
        case platform::idleBlind:
            if (!loop->blind) tellBlind();
            loop->blind = true;
            loop->nextListing = platform::clockNow();
            loop->listed = 0;
            return false;
        case platform::idleChange:
            loop->pending = true;
            loop->lastChange = platform::clockNow();
            return false;
        default:
            break;
    }
    const PackedStamp now = platform::clockNow();
    listIfDue(loop, now);
    const WatchState& w = runState.watch;
    return (loop->pending && now >= loop->lastChange + w.settleMs * nsPerMs) ||
           (w.settlesAt != 0 && now >= w.settlesAt);
}

}  // namespace

void checkWatchOptions() {
    RunFlags& f = runState.flags;
    if (!f.watchFolder) return;
    if ((f.scanExtract || f.confirmEach) && !platform::consoleIsTerminal()) {
        showMessage(compose(
            tr("Ohne Terminal fragt Zwirbelhut nichts: /s und /m gehen mit /w nur am Terminal !"), bell));
        endProgram(6);
    }
    std::int64_t ms = defaultSettleMs;
    const char* value = platform::envValue("ZWIRB_SETTLE");
    if (value != nullptr && value[0] != '\0' && !settleFromText(value, &ms)) {
        showMessage(
            compose(fill(tr("ZWIRB_SETTLE=%s ist keine Ruhezeit: erlaubt sind 0,1 bis 3600 Sekunden !"),
                         shownName(value)),
                    bell));
        endProgram(6);
    }
    runState.watch.settleMs = ms;
}

void settleExtracted() {
    WatchState& w = runState.watch;
    if (w.settleMs <= 0) return;
    for (PackedStamp left = 0; w.coderEndedAt != 0;) {
        left = w.coderEndedAt + w.settleMs * nsPerMs - platform::clockNow();
        if (left <= 0) break;
        const int wake = platform::idleWait(static_cast<int>(left / nsPerMs) + 1, false);
        if (wake == platform::idleStop) stopIfRequested();
        if (wake == platform::idleChange) w.changedMeanwhile = true;
    }
    // The correction and the decoding phase judge by one moment, so a correction file that has
    // not settled for the one has not for the other either: its set waits with it.
    w.judgedAt = platform::stampClockNow();
}

void watchFolder() {
    WatchState& w = runState.watch;
    RunFlags& f = runState.flags;
    platform::stopOnRequest();
    setStopEnd(endWatch);
    reserveMemory();
    Loop loop{};
    loop.keys = platform::consoleIsTerminal();
    // Reports are set before the first batch, so that nothing that comes during it is missed.
    loop.blind = !platform::watchSeesAll() || platform::idleWatchOpen("") != 0;
    headNextOutput();
    showMessage(fill(tr("Zwirbelhut beobachtet dieses Verzeichnis, Ruhezeit %s."), settleShown(w.settleMs)));
    if (loop.blind) tellBlind();
    w.sourceNamed = f.sourceGiven;
    if (w.sourceNamed) w.sourceSeen = sourceNow();
    w.stampStep = platform::stampStep(runState.workDir.c_str());

    const PackedStamp began = batchBegins();
    beginBatch(true);
    runBatch();
    endBatch(began);
    // "/a" is for the first batch: later ones take what is new.
    f.decodeAll = false;
    afterBatch(&loop);
    loop.nextListing = platform::clockNow() + listingEvery;
    if (loop.blind) loop.listed = listingPrint();
    for (;;) {
        stopIfRequested();
        if (!wake(&loop)) continue;
        loop.pending = false;
        runLaterBatch();
        afterBatch(&loop);
    }
}
