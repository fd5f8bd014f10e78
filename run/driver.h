// The program's entry: the run in its fixed order of phases, from the banner to the end.
#pragma once

// Runs the whole program and ends it; never returns.
[[noreturn]] void runMain();

// One batch over the locked working directory: the memory read, the phases under the run flags,
// the memory written, then the closing message or the report. In a watch a batch that wrote
// nothing writes no report either.
void runBatch();
// The report of a batch of a watch that wrote something (its statistics and findings).
void finishBatch();
