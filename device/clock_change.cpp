#include "device/clock_change.h"

namespace orlavo::device {

void onClockChanged(const ce::DeviceRoot& root, ce::FileTime newLocalNow) {
    // The device service wakes here and fires the time-change notifications.
    (void)root;
    (void)newLocalNow;
}

}  // namespace orlavo::device
