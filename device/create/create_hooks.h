// What the device's parts add to a new device (the phone's initial state, contacts, ...). Each part
// adds one line to runCreateHooks (create_hooks.cpp) calling its own set-up function.
#pragma once

#include "platform/store/device_db.h"
#include "platform/files/device_root.h"

namespace orlavo::device {

// Runs after the platform's folders, registry values and key exist, with device.db open. The
// device is built in a private folder that is moved into place afterwards: store no host path.
[[nodiscard]] bool runCreateHooks(const ce::DeviceRoot& root, ce::DeviceDb& db);

}  // namespace orlavo::device
