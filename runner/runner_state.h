// The runner's process-wide state: created at start, owned by main, never shared with another
// process. The action handlers read what they need from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/device/device.h"
#include "platform/files/device_root.h"
#include "platform/base/time.h"

namespace orlavo::runner {

struct SimSettings {
    std::uint32_t unlock = 0;  // "SIM Unlock"
    std::u16string pin;        // unsealed only here, wiped by the owner when done
    bool loaded = false;
};

struct RunnerState {
    // The runner's device, opened once by main (or by a test) and outliving the state.
    ce::Device* device = nullptr;
    const ce::DeviceRoot& root() const { return device->root(); }

    std::u16string moduleFolder;  // device path ending in "\"
    std::u16string enginePath;    // moduleFolder + "Orlavo.dll"
    bool phonePresent = false;
    bool testRun = false;
    ce::SystemTime eventTime{};
    std::optional<std::uint32_t> smsMethod;  // read when the first SEND_SMS event is dispatched
    SimSettings sim;
};

}  // namespace orlavo::runner
