// Decode log operations over the run state.

#include "phases/decode_log.h"

#include "base/run_state.h"

// Entries count from 1: an append raises decodeCount first and fills that slot, so the count
// doubles as the index of the newest entry.
void appendDecodeEntry(const char* baseName, bool singlePart) {
    runState.decodeCount++;
    DecodeEntry& entry = runState.decodeLog[runState.decodeCount];
    // Clears what is not set below, such as written and byCorrection, if the slot was used before.
    entry = DecodeEntry{};
    entry.baseName.assign(baseName);
    entry.status = statusPending;
    entry.singlePart = singlePart;
}

const DecodeEntry* findDecodeEntry(const BoundedString<8>& baseName, bool singlePart) {
    for (std::uint16_t i = 1; i <= runState.decodeCount; i++) {
        const DecodeEntry& entry = runState.decodeLog[i];
        if (entry.singlePart == singlePart && entry.baseName.equals(baseName)) return &entry;
    }
    return nullptr;
}

// Needs an append first: at count 0 this writes slot 0, which findDecodeEntry never reads.
void setNewestStatus(DecodeStatus status) { runState.decodeLog[runState.decodeCount].status = status; }
