// What the decoder 7PLUS is given and what its answers mean: the names of the files it reads and
// writes, and the outcome codes shared by every job. Definitions only; finding and starting the
// decoder lives in launch.h.
#pragma once

#include "base/bounded_string.h"
#include "base/run_state.h"
#include "platform/coder_names.h"
#include "platform/text.h"

// The coder's extensions as a listing names them (upper case); the coder itself writes them in
// lower case. A set's parts are ".P01" to ".PFF" (platform::partExtension).
constexpr char extSinglePart[] = ".7PL";   // the file of a set of one part
constexpr char extFirstPart[] = ".P01";    // the first part of a set, which it is decoded from
constexpr char extCorrection[] = ".COR";   // a correction file
constexpr char extErrorReport[] = ".ERR";  // the report of a failed decode
constexpr char extIndex[] = ".7IX";        // the index of a decode cut short
constexpr char extMetafile[] = ".7MF";     // ... and its metafile
constexpr char extSetShown[] = ".Pxx";     // a set as the messages name it ("FOO.Pxx")
constexpr char correctionWildcard[] = "*.COR";

// Two hexadecimal digits after the letter (".P00", ".E1F"): the form of the coder's numbered
// files, parts (P) and error parts (E).
inline bool hasPartDigits(const BoundedString<4>& ext, char letter) {
    return ext.length() == 4 && ext.at(1) == letter && platform::hexValue(ext.at(2)) >= 0 &&
           platform::hexValue(ext.at(3)) >= 0;
}

constexpr OutcomeCode outcomeDone = 0;           // done
constexpr OutcomeCode outcomeError = 2;          // error (file not found and the like)
constexpr OutcomeCode outcomeBit8Missing = 9;    // eighth bit missing
constexpr OutcomeCode outcomeAborted = 10;       // the decoder's own user break
constexpr OutcomeCode outcomeDecodeFailed = 11;  // decoding failed, error report written
constexpr OutcomeCode outcomeEndRun = 12;        // the decoder asks to end the whole run
constexpr OutcomeCode outcomeStampsDiffer = 18;  // correction refused: its stamp is not the set's
constexpr OutcomeCode outcomeFileLimit = 100;    // raised here: a log of the run is full
constexpr OutcomeCode outcomeUserStop = 256;     // the break key ended it with exit code 0
