// What follows a change of the device's clock: the device service starts the programs of every
// time-change notification. `cedevice set-clock` calls this after storing the new offset.
#pragma once

#include "platform/base/time.h"
#include "platform/device/device.h"

namespace orlavo::device {

void onClockChanged(ce::Device& device, ce::FileTime newLocalNow);

}  // namespace orlavo::device
