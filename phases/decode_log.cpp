// Decode log operations over the run state.

#include "phases/decode_log.h"

#include "run/run_state.h"

void appendDecodeEntry(const char* baseName) {
    runState.decodeCount++;
    DecodeEntry& entry = runState.decodeLog[runState.decodeCount];
    entry.baseName.assign(baseName);
    entry.status = statusPending;
}

void setNewestStatus(DecodeStatus status) { runState.decodeLog[runState.decodeCount].status = status; }
