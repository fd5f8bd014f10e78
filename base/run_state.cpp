// The one instance of the run state.

#include "base/run_state.h"

RunState runState{};

void resetRunState() { runState = RunState{}; }
