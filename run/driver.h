// The program's entry: the run in its fixed order of phases, from the banner to the end.
#pragma once

// Runs the whole program and ends it; never returns.
[[noreturn]] void runMain();
