#include "device/create_hooks.h"

namespace orlavo::device {

bool runCreateHooks(const ce::DeviceRoot& root, ce::DeviceDb& db) {
    (void)root;
    (void)db;
    // One line per part of the device, e.g. `if (!createPhoneState(db)) return false;`.
    return true;
}

}  // namespace orlavo::device
