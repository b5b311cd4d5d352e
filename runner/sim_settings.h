// The SIM settings in the runner's state: read once per pass when first needed, the PIN wiped
// when the pass ends.
#pragma once

#include "runner/runner_state.h"

namespace orlavo::runner {

// Overwrites the PIN's characters before giving up its memory.
void wipeSimPin(RunnerState& state);

}  // namespace orlavo::runner
