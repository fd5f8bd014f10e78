// What the decoder 7PLUS is given and what its answers mean: the outcome codes shared by every
// job. Definitions only; finding and starting the decoder lives in launch.h.
#pragma once

#include <cstdint>

// The decoder's termination kind × 256 plus its exit code, or a code raised by the program.
using OutcomeCode = std::uint16_t;

constexpr OutcomeCode outcomeDone = 0;             // done
constexpr OutcomeCode outcomeError = 2;            // error (file not found and the like)
constexpr OutcomeCode outcomeBit8Missing = 9;      // eighth bit missing
constexpr OutcomeCode outcomeAborted = 10;         // the decoder's own user break
constexpr OutcomeCode outcomeDecodeFailed = 11;    // decoding failed, error report written
constexpr OutcomeCode outcomeEndRun = 12;          // the decoder asks to end the whole run
constexpr OutcomeCode outcomeCorrectFailed = 16;   // correction failed
constexpr OutcomeCode outcomeFileLimit = 100;      // raised here: a log of the run is full
constexpr OutcomeCode outcomeUserStop = 256;       // break key with exit code 0, or Esc at a question

constexpr int maxLogEntries = 255;                 // both logs hold at most this many
