// The run state: everything one run of the program knows, in one statically allocated struct
// that the driver owns and every procedure reads and writes directly, and the types of its
// items. No pointers into the heap.
#pragma once

#include <cstdint>

#include "base/bounded_string.h"
#include "platform/platform.h"

// The decoder's termination kind × 256 plus its exit code, or a code raised by the program
// (the codes are in decoder/contract.h).
using OutcomeCode = std::uint16_t;
// Stamps are the platform's moments (nanoseconds, UTC), on the clock that the file system
// stamps files with.
using PackedStamp = platform::Moment;

constexpr int maxLogEntries = 255;  // the decode log and the correction log hold at most this many

enum DecodeStatus : std::uint8_t {
    statusPending = 0,  // entry made, its decoder run not reported yet
    Decoded = 1,
    Undecodable = 2,
    Aborted = 3,
    DecodedBefore = 4,  // its original stands as an earlier run decoded it: no decoder run
    OriginalTaken = 5,  // another file stands under its original's name: not handed over
};

// A set is one version of one original: its name and length from the first part's header line
// and the stamp in its parts' last lines.
struct SetKey {
    BoundedString<12> original;  // the original's short name as the header has it
    std::uint32_t length;        // its length in bytes
    std::uint32_t stamp;         // its packed DOS date and time; 0 where the parts carry none
    bool stamped;                // the parts carry a stamp
};

// One file handed to the decoder in the decoding phase, with the status its run ended in.
struct DecodeEntry {
    BoundedString<12> baseName;    // listing name without its extension
    DecodeStatus status;           // statusPending until the run's outcome is known
    bool singlePart;               // made for a ".7PL" file, not for the ".P01" of a set
    bool byCorrection;             // decoded by a correction run: the decoding phase passes over it
    BoundedString<12> original;    // its original's short name from the header line, "" unknown
    std::uint16_t parts;           // parts of its set (1 for a single-part file), 0 unknown
    std::uint16_t present;         // ... of them here when it was handed over
    std::uint8_t presentBits[32];  // bit k: part k is here
    Text written;                  // the file its decode wrote, or the file in its original's way
};

// The decoder's options: whole options of at most ten bytes in all, joined by single blanks.
constexpr std::size_t maxOptionBytes = 10;
constexpr std::size_t maxOptionsJoined = 2 * maxOptionBytes - 1;

struct RunFlags {
    bool decodeAll;      // "/a": no age test in correction and decoding
    bool sourceGiven;    // a file name was given to extract from
    bool workDone;       // a correction or a decode was taken on
    bool autoExtract;    // "/g": scan every suitable file without asking
    bool deleteSources;  // "/k": delete the sources of successful decodes
    bool confirmEach;    // "/m": ask before every decoder run
    bool correctOnly;    // "/c": no decoding, no report
    bool decodeOnly;     // "/d": no correction
    bool scanExtract;    // "/s": scan, asking per file
    bool leavePhase;     // the user declined to stop the run: scan and correction end early
    bool recentOnly;     // "/t": only files written shortly before the start
    bool watchFolder;    // "/w": watch the directory, a batch whenever new files have settled
};

// The listing name that a directory walk delivered, and its three parts.
struct ListingName {
    BoundedString<12> name;      // bare upper-case 8.3 name
    BoundedString<67> dirPart;   // through the last directory separator (empty for a listing)
    BoundedString<8> baseName;   // up to the first "."
    BoundedString<4> extension;  // from the first "." on, dot included; empty without one
};

// A watch: batches over the directory, each a run of its own, for as long as it is not asked to
// stop. What it keeps from one batch to the next: counts, and the sets that wait.
constexpr std::uint16_t maxWaitingSets = maxLogEntries;
struct WaitingSet {
    BoundedString<8> baseName;   // its first part's listing name without the extension
    bool singlePart;             // a ".7PL" file, not the ".P01" of a set
    BoundedString<12> original;  // its original's short name from the header line
};
struct WatchState {
    std::int64_t settleMs;              // a file changed more recently has not settled yet; 0: no watch
    PackedStamp stampStep;              // the step in which the directory's file system stamps files
    bool laterBatch;                    // a batch after the first: the age test applies, against since
    PackedStamp since;                  // what changed after this moment is new to the batch
    PackedStamp settlesAt;              // the first moment a file passed over unsettled will have settled
    PackedStamp unsettledFrom;          // the oldest stamp of a file passed over unsettled; 0 none
    PackedStamp coderEndedAt;           // when the latest decoder run of the batch ended
    bool changedMeanwhile;              // the batch's own waits saw the directory change
    bool batchCut;                      // the log is full: the rest of the batch waits for the next one
    bool headingDue;                    // the batch's output has not begun: its heading comes first
    bool shown;                         // the batch has written something
    bool inBatch;                       // a batch is under way
    BoundedString<32> heading;          // the batch's first line: the local time
    bool sourceNamed;                   // a file to extract from was named
    platform::FileIdentity sourceSeen;  // ... as it was when it was last extracted from
    std::uint32_t decoded;              // sets the watch decoded
    std::uint16_t waitingCount;
    WaitingSet waiting[maxWaitingSets];  // sets that waited at the end of a batch
};

struct RunState {
    RunFlags flags;                                      // the run flags
    BoundedString<maxOptionsJoined> decoderOptions;      // pass-through options, blank-separated
    Path sourceFile;                                     // file to extract from, as typed
    Path workDir;                                        // current directory, separator at the end
    Path decoderPath;                                    // where the decoder was found
    bool decoderHere;                                    // ... in the current directory
    OutcomeCode lastResult;                              // decoder lookup, then each outcome
    PackedStamp startStamp;                              // start of the run or of the scan
    PackedStamp cutoffStamp;                             // oldest stamp that still counts as new
    std::uint16_t decodeCount;                           // entries in use in decodeLog
    DecodeEntry decodeLog[maxLogEntries + 1];            // entries 1..decodeCount; 0 unused
    std::uint16_t correctionSlot;                        // next free entry of correctionLog
    BoundedString<12> correctionLog[maxLogEntries + 1];  // targets corrected, 1..correctionSlot-1
    ListingName listing;                                 // the directory walk's current entry
    bool skippedNamesShown;                              // files passed over by walks were told of
    bool decoderPassedOver;                              // the current directory's decoder was told of
    bool decoderUnboundShown;                  // that the decoder would outlive an early end was told of
    std::uint32_t notedCount;                  // sources noted (phases/sources.h)
    bool stampTaken;                           // startStamp holds a start
    bool stampAwaited;                         // the stamping clock has passed it
    bool sourceMissing;                        // the named file to extract from is not there
    std::uint32_t mailsPassedOver;             // mails unchanged since a scan, not read again
    std::uint32_t sourcesDeleted;              // files the clean-up deleted
    std::uint16_t orphanCount;                 // sets here without their first part
    BoundedString<12> orphans[maxLogEntries];  // ... a later part of each
    WatchState watch;                          // "/w"
    void (*stopEnd)();                         // the watch's end on a stop (base/end.h)
};

extern RunState runState;

// Puts the whole run state back to zero; the program itself never needs it, tests do.
void resetRunState();
