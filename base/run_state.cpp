// The one instance of the run state.

#include "base/run_state.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

RunState runState{};

void resetRunState() {
    static_assert(std::is_trivially_copyable_v<RunState>, "a run state of plain bytes");
    std::memset(static_cast<void*>(&runState), 0, offsetof(RunState, decodeLog));
}
