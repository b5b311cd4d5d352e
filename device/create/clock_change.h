// What follows a change of the device's clock: the device service starts the programs of every
// time-change notification. `cedevice set-clock` calls this after storing the new offset.
#pragma once

#include "platform/files/device_root.h"
#include "platform/base/time.h"

namespace orlavo::device {

void onClockChanged(const ce::DeviceRoot& root, ce::FileTime newLocalNow);

}  // namespace orlavo::device
