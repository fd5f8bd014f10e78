// The watch ("/w"): the driver's batch, run once and then again whenever new files in the
// working directory have settled, until a stop is asked for; then a summary and status 0.
#pragma once

// Refuses what a watch cannot do here, with a message and status 6: questions ("/s", "/m")
// without a terminal to answer them, a settle time in ZWIRB_SETTLE that is none. Takes the
// settle time. Does nothing without "/w". Called before the decoder is looked for.
void checkWatchOptions();
// Runs the watch over the locked working directory, the first batch included. Never returns:
// it ends with status 0 when asked to stop, or as a batch ends the program.
[[noreturn]] void watchFolder();
// In a watch: after an extraction, waits until the files the decoder wrote have settled, so that
// the batch can hand them on (a stop ends the watch meanwhile). Returns at once otherwise.
void settleExtracted();
