/*
 * Prepares an automatic restart and reboots the device. With a phone present and SIM unlock on, a
 * radio in state 1 is switched to flight mode and the marker is set to 1; any other radio state
 * sets the marker to 0. rearmPass reads this marker at the next start.
 */
#include "runner/restart.h"

#include "core/settings.h"
#include "platform/notify/reboot.h"
#include "platform/store/registry.h"
#include "runner/actions.h"

namespace orlavo::runner {

namespace {

void writeAutoRestartMarker(RunnerState& state, std::uint32_t value) {
    if (auto registry = state.device->registry()) {
        (void)writeAutoRestart(**registry, value);  // a failed write is ignored, as every plain set
    }
}

}  // namespace

void prepareAutoRestart(RunnerState& state) {
    if (!state.phonePresent) return;
    // SIM settings are read again here, so unlock reflects the registry at the moment of the
    // restart.
    readSimSettings(state);
    if (state.sim.unlock == 0) return;
    if (phoneRadioState(state) == 1) {
        (void)switchFlightMode(state, true);
        writeAutoRestartMarker(state, 1);
    } else {
        writeAutoRestartMarker(state, 0);
    }
}

bool rebootDevice(RunnerState& state) {
    return ce::exitWindowsReboot(state.root());
}

}  // namespace orlavo::runner
