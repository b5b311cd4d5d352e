#include "runner/sim_settings.h"

#include <algorithm>

#include "core/settings.h"
#include "platform/store/registry.h"
#include "runner/actions.h"

namespace orlavo::runner {

void readSimSettings(RunnerState& state) {
    if (state.sim.loaded) return;
    state.sim.loaded = true;
    auto registry = state.device->registry();
    if (!registry) return;
    // The sealed PIN is opened here only, and kept in the runner's memory until the pass ends.
    orlavo::SimSettings settings;
    orlavo::readSimSettings(**registry, state.root(), settings);
    state.sim.unlock = settings.unlock;
    wipeSimPin(state);
    state.sim.pin.reserve(settings.pin.size());
    state.sim.pin.assign(settings.pin.view());
}

void wipeSimPin(RunnerState& state) {
    std::u16string& pin = state.sim.pin;
    std::fill(pin.begin(), pin.end(), u'\0');
    // The characters may sit in the string object itself (short strings) or in its buffer; both
    // are overwritten above, and the buffer goes away with the swap.
    std::u16string().swap(pin);
}

}  // namespace orlavo::runner
