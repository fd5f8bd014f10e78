// What the decoder 7PLUS is given and what its answers mean: the outcome codes shared by every
// job. Definitions only; finding and starting the decoder lives in launch.h.
#pragma once

#include "base/run_state.h"

constexpr OutcomeCode outcomeDone = 0;            // done
constexpr OutcomeCode outcomeError = 2;           // error (file not found and the like)
constexpr OutcomeCode outcomeBit8Missing = 9;     // eighth bit missing
constexpr OutcomeCode outcomeAborted = 10;        // the decoder's own user break
constexpr OutcomeCode outcomeDecodeFailed = 11;   // decoding failed, error report written
constexpr OutcomeCode outcomeEndRun = 12;         // the decoder asks to end the whole run
constexpr OutcomeCode outcomeCorrectFailed = 16;  // correction failed
constexpr OutcomeCode outcomeStampsDiffer = 18;   // correction refused: its stamp is not the set's
constexpr OutcomeCode outcomeFileLimit = 100;     // raised here: a log of the run is full
constexpr OutcomeCode outcomeUserStop = 256;      // the break key ended it with exit code 0
