// The files a decoder run reads, noted by identity when it starts, and the file it decodes to,
// watched across the run. The clean-up deletes a noted file only when it is still that same
// file; a decode counts only when its original stands afterwards where it did not before.
#pragma once

#include <cstdint>

#include "base/bounded_string.h"
#include "base/run_state.h"
#include "platform/platform.h"
#include "select/header.h"

// The identity of the file listed under the name, looked up by its real name (into real where
// given); false when no regular file stands there. A look the machine fails ends the run.
bool listedIdentity(const char* listed, platform::FileIdentity* identity, Path* real = nullptr);
// The files of one set as they stand now (SetFiles, base/run_state.h): its parts BASE.P01 to
// BASE.Pnn (nn the count of its first part's header line) that are here and belong to it (their
// header line names the same original and count, and a number within it), or BASE.7PL, and
// BASE.COR when its target is the set's original. The decoded file itself is never one of them.
// Looks the set's files up: a part belongs to the set only with the stamp of the key (where both
// carry one). The answer lives until the next call.
const SetFiles& scanSet(const BoundedString<8>& base, bool singlePart, const PartHeader& first,
                        const SetKey& key);
// Whether a file the set may hold (each of its parts, BASE.COR) was written after the cutoff of
// the age test, seen by identity alone: cheaper than a scan and true wherever the scan's newest
// file is new.
bool setFileNewer(const BoundedString<8>& base, bool singlePart, const PartHeader& first);
// The files the decoder opens beside the one it is given, as it spells them: the given file's
// stem with ".p02" to ".pNN" (a set's count; lower-case hexadecimal digits, as the coder writes
// them), ".cor", ".err", ".7ix" and ".7mf", each looked at once.
struct CoderFiles {
    Text notAFile;                        // the first that holds something other than a regular file
    Text metafile;                        // its metafile (".7mf") by name
    platform::FileIdentity metaIdentity;  // ... and what stands there (kindNone: nothing)
    bool indexed;                         // its index (".7ix") stands beside the metafile
};
CoderFiles coderFilesOf(const char* listed, bool singlePart, const PartHeader& first);
// What stands under the set's metafile now (see CoderFiles).
platform::FileIdentity metafileNow(const CoderFiles& files);
// Reads the first part of a set in one pass: its header line, and the set's key (the original's
// name and length from the header line, the stamp from the part's last line). Says nothing:
// answers 0, or headerNotOpened when the file cannot be opened (then nothing is found); a failed
// read is the fatal error ending.
int readFirstPart(const BoundedString<12>& firstPart, PartHeader* first, SetKey* key);

// Notes the files a scan of the set found (scanSet) as its sources; owner is the log entry the
// notes are for.
void noteSetSources(const SetFiles& set, const BoundedString<8>& base, bool singlePart, std::uint16_t owner);
// Notes one correction file (its listed name) for the set's owner entry, or for the set of the
// base when owner is 0, until that set's entry takes it (adoptSources).
void noteCorrection(const BoundedString<12>& listed, const BoundedString<8>& base, bool singlePart,
                    std::uint16_t owner);
// Notes made with owner 0 for the set become the entry's.
void adoptSources(const BoundedString<8>& base, bool singlePart, std::uint16_t owner);
// How many notes there are, and dropping the notes from a count on (those of a run that did not
// count), keeping the correction files among them for their set.
std::uint32_t notedSources();
void dropSourcesFrom(std::uint32_t mark);
// Hands every note of the mark on to the owner.
void giveSourcesFrom(std::uint32_t mark, std::uint16_t owner);

// Watches the names the original of the set may be written under by the decoder run about to
// start (its short name as the header has it and in lower case, its long name, the coder's
// NAME$N forms), noting what each names now; one watch at a time.
void watchDecodedFile(const PartHeader& first);
// True when one of the watched names now holds a regular file that was not there under it before;
// its name and identity then in *name and *identity, when given.
bool decodedFileWritten(Text* name = nullptr, platform::FileIdentity* identity = nullptr,
                        bool* wasFree = nullptr);
// Whether the file a decode of the set wrote is the whole original: the length its header line
// gives, where it gives one. A short file is named (subject is the set as shown) and, where its
// name was free before the decode, removed, so that it does not stand in the set's way later.
bool decodedWhole(const Text& subject, const PartHeader& first, const Text& name,
                  const platform::FileIdentity& written, bool wasFree);
// What stands where the set's original would be written.
enum OriginalState : int {
    originalFree = 0,           // nothing: the decoder may write it
    originalDecodedBefore = 1,  // an earlier run decoded this set (remembered, or the file there
                                // has the set's length and stamp)
    originalTaken = 2,          // another file: the decoder would overwrite it
};
// Judges the set's original by the watch set for it (watchDecodedFile); *name then holds the name
// that holds a file ("" where none does), *identity what it holds.
OriginalState originalState(const PartHeader& first, const SetKey& key, Text* name,
                            platform::FileIdentity* identity);
// Names the set (subject, as shown) as not decoded for the file that stands under its original's
// name, and what to do about it.
void tellOriginalTaken(const Text& subject, const Text& standing);
// Keeps what the scan of the set found in its log entry, for the report.
void recordSetFiles(DecodeEntry* entry, const PartHeader& first, const SetFiles& files);
// Of the names the watch holds for the original (its long name, its short name as the header has
// it and in lower case), the first that held a file when the watch was set, with its identity;
// "" when none did.
Text originalInTheWay(platform::FileIdentity* identity);

// Takes the identities of the noted files again that only the latest decoder run's links for it
// changed (decoder/links.h), so that a link of the program's own never keeps a source.
void retakeLinkedSources();
// Deletes every noted file of a decoded entry (or one decoded before) that is still the file
// noted; one that is gone is passed over. A deletion the system refuses is the fatal error
// ending. Answers how many files it deleted.
std::uint32_t deleteNotedSources();
