// The one instance of the run state.

#include "run/run_state.h"

RunState runState;

void resetRunState() { runState = RunState{}; }
