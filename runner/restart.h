// The restart action in its parts, so that the pass can free the engine between them. A restart
// with "SIM Unlock" set and the phone radio on switches flight mode on first and leaves
// "Auto Restart" = 1: the runner's next start without arguments (the boot check's) powers the
// radio again, enters the PIN and resets the marker.
#pragma once

#include "runner/runner_state.h"

namespace orlavo::runner {

// With a phone: reads the SIM settings; with "SIM Unlock" set, switches flight mode on and writes
// "Auto Restart" = 1 when the phone radio is on, else writes "Auto Restart" = 0.
void prepareAutoRestart(RunnerState& state);

// The platform's reboot. False when the device refused (the pass then ends normally).
[[nodiscard]] bool rebootDevice(RunnerState& state);

}  // namespace orlavo::runner
