#include "device/create/create_hooks.h"

#include "device/phone/phone_device.h"

namespace orlavo::device {

bool runCreateHooks(const ce::DeviceRoot& root, ce::DeviceDb& db) {
    // One line per part of the device, e.g. `if (!createPhoneState(db)) return false;`.
    if (!createPhone(root, db)) return false;
    return true;
}

}  // namespace orlavo::device
