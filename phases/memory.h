// The memory of a mailbox: the mails earlier runs scanned, the sets they decoded and the sets that
// wait for parts, kept between runs in one file per directory in the user's state folder, never
// in the mailbox itself. Read and written under the directory lock. What cannot be read costs
// work, never a file: the run says so once and goes on as if nothing were remembered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/run_state.h"
#include "platform/platform.h"

// The memory keeps maxMemoryMails mails and maxMemorySets sets from one run to the next
// (base/run_state.h); beyond them the oldest are forgotten first.

// Takes the whole room of the memory's tables at once, so that a process that runs for days (a
// watch) never grows as the memory fills: its footprint is the largest from the start.
void reserveMemory();
// Reads the memory of the working directory (a missing file is an empty memory). Under "/a" it
// is read too, so that nothing of it is lost, but never consulted.
void loadMemory();
// Writes the memory back where this run changed it: beside its place, then renamed into it.
void saveMemory();

// What the memory knows of a file a scan meets (never anything under "/a"): a mail an earlier
// scan read, or a file an earlier decode wrote, each unchanged since. Every file a scan meets is
// asked, so the memory knows it is still there.
enum KnownFile : int { unknownFile = 0, knownMail = 1, knownDecoded = 2 };
KnownFile knownFile(const platform::FileIdentity& file);
// A scan has looked at every file of the directory: a remembered mail it did not meet is gone.
void noteWholeScan();
void rememberMail(const platform::FileIdentity& mail);
// The set was decoded by an earlier run (the same original name, length and stamp). A set whose
// parts carry no stamp has no identity: it is never remembered.
bool setDecodedBefore(const SetKey& set);
// The decode of the set wrote the file.
void rememberDecoded(const SetKey& set, const platform::FileIdentity& written);
// The set waits for parts or for its correction; fingerprint stands for its files as they are.
void rememberWaiting(const SetKey& set, std::uint64_t fingerprint);
// The memory holds the set as waiting, and its files are no longer those it waited with.
bool waitingSetChanged(const SetKey& set, std::uint64_t fingerprint);
// The memory holds the set as waiting, and its files are still those it waited with: a try of it
// would fail again.
bool waitingUnchanged(const SetKey& set, std::uint64_t fingerprint);

// The memory holds some set of the original's name as waiting (whatever its stamp): only then
// can its files have changed since.
bool mayWaitFor(const BoundedString<12>& original);

// Mixes bytes into a fingerprint (FNV-1a; begin with fingerprintStart).
std::uint64_t fingerprintWithBytes(std::uint64_t fingerprint, const char* bytes, std::size_t length);
// Mixes a file's identity into a fingerprint (begin with fingerprintStart).
constexpr std::uint64_t fingerprintStart = 14695981039346656037ULL;
std::uint64_t fingerprintWith(std::uint64_t fingerprint, std::uint32_t index,
                              const platform::FileIdentity& file);
