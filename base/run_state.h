// The run state: everything one run of the program knows, in one statically allocated struct
// that the driver owns and every procedure reads and writes directly, and the types of its
// items. No pointers into the heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bounded_string.h"
#include "platform/platform.h"

// The decoder's termination kind × 256 plus its exit code, or a code raised by the program
// (the codes are in decoder/contract.h).
using OutcomeCode = std::uint16_t;
// A stamp, for all its name a plain moment (nanoseconds since 1970, UTC) on the clock that the
// file system stamps files with; the packed DOS form is dosStampOf's.
using PackedStamp = platform::Moment;

constexpr int maxLogEntries = 255;  // the decode log and the correction log hold at most this many

enum DecodeStatus : std::uint8_t {
    statusPending = 0,  // entry made, its decoder run not reported yet
    Decoded = 1,        // its decoder run wrote the original whole
    Undecodable = 2,    // its decoder run failed, or the set was refused
    Aborted = 3,        // its decoder run was broken off (the coder's own break, the abort question)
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

// The listing name that a directory walk delivered, and its parts.
struct ListingName {
    BoundedString<12> name;      // bare upper-case 8.3 name
    BoundedString<8> baseName;   // up to the first "."
    BoundedString<4> extension;  // from the first "." on, dot included; empty without one
};

// The second names of the decoder's latest run (decoder/links.h): where it cannot read a file's
// real name, the file and the files it opens beside it reach it through links of one base.
constexpr std::uint16_t maxDecoderLinks = 256;  // a set's 255 parts and its correction file
struct DecoderLinks {
    bool standing;          // links of the run stand now
    Path given;             // the real name of the file given
    Path stem;              // ... without its extension
    BoundedString<8> base;  // the links' base
    std::uint16_t count;    // links made (entries of DecoderLinkTable); the first is the given file's
};
// Each link of the latest run, written whole before DecoderLinks::count takes it in.
struct DecoderLinkTable {
    BoundedString<4> extensions[maxDecoderLinks];        // each link's extension, "" or ".p02"
    platform::FileIdentity before[maxDecoderLinks];      // each file right before its link
    platform::FileIdentity linked[maxDecoderLinks];      // ... right after it
    platform::FileIdentity afterwards[maxDecoderLinks];  // ... once the links were removed, where
                                                         // nothing else changed it (else kindNone)
};

// ---- The phases' own tables (phases/sources.h, phases/memory.h) ---------------------------

// A set has at most the parts ".P01" to ".PFF".
constexpr std::uint16_t maxSetParts = 255;

// The files of one set as they stand now (phases/sources.h, scanSet).
struct SetFiles {
    std::uint16_t parts;           // the set's count of parts (1 for a single-part file)
    std::uint16_t present;         // parts here
    std::uint8_t presentBits[32];  // bit k: part k is here
    bool corrected;                // its correction file is here
    PackedStamp newest;            // the latest stamp of the age test among them (ageStampOf)
    std::uint64_t fingerprint;     // stands for their identities
    bool otherVersion;             // a part of the set's name carries another stamp: the set
                                   // mixes two sendings of the file
    std::uint16_t memberCount;     // files found: parts, then the correction file
    BoundedString<12> listed[maxSetParts + 1];
    platform::FileIdentity identity[maxSetParts + 1];
};

// A file a decoder run reads, noted by identity when it starts, for the clean-up.
struct NotedSource {
    std::uint16_t owner;  // log entry; 0 while it waits for its set's entry
    bool singlePart;      // the set it waits for: its base and kind
    bool correction;      // a correction file, kept for its set when a run did not count
    BoundedString<8> setBase;
    BoundedString<12> listed;  // the listed name it was noted under
    platform::FileIdentity identity;
};
// Room for a full log of sets of 255 parts with their single-part file and correction file each,
// and a correction file for every correction run besides.
constexpr std::uint32_t maxNoted = maxLogEntries * (maxSetParts + 2) + maxLogEntries;

// The names the original of the decoder run under way may be written under, and what each named
// before the run.
struct DecodedWatch {
    static constexpr int capacity = 48;
    int count;
    int plain;  // the first names: the long name, the short name and the short name in lower case
    Text names[capacity];
    platform::FileIdentity before[capacity];
};

// The most mails and the most sets the memory keeps from one run to the next; beyond them the
// oldest are forgotten first.
constexpr std::uint32_t maxMemoryMails = 4096;
constexpr std::uint32_t maxMemorySets = 4096;
// A run may learn more than the memory keeps: the file keeps the newest, and a mailbox of more
// mails than that reads only the rest again, never all of them. Beyond this room a run learns
// nothing more.
constexpr std::uint32_t memoryMailRoom = 2 * maxMemoryMails;
constexpr std::uint32_t memorySetRoom = maxMemorySets + maxLogEntries + 1;
// The index of the identities a scan asks about: twice as many slots as entries can stand there.
constexpr std::uint32_t memoryIndexSlots = 2 * (memoryMailRoom + memorySetRoom);
constexpr std::size_t memoryWriteChunk = 16384;

struct MailMemory {
    platform::FileIdentity identity;  // kind, volume, file, size and last write as scanned
    bool seen;                        // this run met it unchanged
};

struct SetMemory {
    SetKey key;
    bool decoded;                    // decoded; else waiting
    std::uint64_t fingerprint;       // a waiting set's files
    platform::FileIdentity written;  // a decoded set's file
};

// The memory of the working directory as this run reads, learns and writes it (phases/memory.h).
struct MemoryState {
    bool usable;                 // a place for the memory is known
    bool said;                   // a trouble with the memory was told once
    bool changed;                // this run changed what is remembered
    bool scanned;                // a scan looked at every mail of the directory
    platform::FileIdentity dir;  // the working directory's identity
    Path file;                   // where the memory lies
    Path fresh;                  // where it is written before it is renamed into place
    std::uint32_t mailCount;     // entries of MemoryTables::mails
    std::uint32_t setCount;      // entries of MemoryTables::sets
    std::size_t outLength;       // bytes waiting in MemoryTables::out
    std::uint64_t outSum;        // checksum of the bytes written so far
    std::intptr_t handle;
    int writeError;
    bool indexed;  // MemoryTables::slots speak for the tables as they are
};
struct MemoryTables {
    MailMemory mails[memoryMailRoom];
    SetMemory sets[memorySetRoom];
    unsigned char out[memoryWriteChunk];    // bytes waiting to be written
    std::uint16_t slots[memoryIndexSlots];  // 0 free, 1 + i for mails[i], 0x8000 + 1 + i for sets[i]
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
    PackedStamp judgedAt;               // the moment files are judged settled by; 0: the clock's now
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
    RunFlags flags;                                  // the run flags
    BoundedString<maxOptionsJoined> decoderOptions;  // pass-through options, blank-separated
    std::uint8_t decoderOptionBytes;                 // ... their bytes, blanks not counted; past
                                                     // maxOptionBytes once one did not fit
    Path sourceFile;                                 // file to extract from, as typed
    Path workDir;                                    // current directory, separator at the end
    Path decoderPath;                                // where the decoder was found
    bool decoderHere;                                // ... in the current directory
    OutcomeCode lastResult;                          // decoder lookup, then each outcome
    PackedStamp startStamp;                          // start of the run or of the scan
    PackedStamp cutoffStamp;                         // oldest stamp that still counts as new
    std::uint16_t decodeCount;                       // entries in use in decodeLog
    std::uint16_t correctionSlot;                    // next free entry of correctionLog
    ListingName listing;                             // the directory walk's current entry
    bool skippedNamesShown;                          // files passed over by walks were told of
    bool decoderPassedOver;                          // the current directory's decoder was told of
    bool decoderUnboundShown;       // that the decoder would outlive an early end was told of
    std::uint32_t notedCount;       // entries in use in noted
    bool stampTaken;                // startStamp holds a start
    bool stampAwaited;              // the stamping clock has passed it
    bool sourceMissing;             // the named file to extract from is not there
    std::uint32_t mailsPassedOver;  // mails unchanged since a scan, not read again
    std::uint32_t sourcesDeleted;   // files the clean-up deleted
    std::uint16_t orphanCount;      // sets here without their first part
    DecodedWatch decodedWatch;      // the names the decoded file may come under
    MemoryState memory;             // the working directory's memory
    DecoderLinks links;             // the decoder's second names
    WatchState watch;               // "/w": what a watch keeps from one batch to the next
    void (*stopEnd)();              // the watch's end on a stop (base/end.h)
    // ---- The tables. An entry is written whole before its count takes it in, so a reset
    // leaves their bytes and touches no more memory than the run before used.
    DecodeEntry decodeLog[maxLogEntries + 1];            // entries 1..decodeCount; 0 unused
    BoundedString<12> correctionLog[maxLogEntries + 1];  // targets corrected, 1..correctionSlot-1
    BoundedString<12> orphans[maxLogEntries];            // a later part of each orphaned set
    NotedSource noted[maxNoted];                         // sources noted, 0..notedCount-1
    SetFiles scannedSet;                                 // the set looked up last (scanSet)
    MemoryTables memoryTables;                           // the memory's entries
    DecoderLinkTable linkTable;                          // each link of the decoder's latest run
};

extern RunState runState;

// Puts the run state back as it is at the start of a run: every field zero, the tables' entries
// out of their counts. Between runs in one process (the tests, one batch after another).
void resetRunState();
