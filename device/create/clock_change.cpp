#include "device/create/clock_change.h"

#include "platform/notify/notifications.h"

namespace orlavo::device {

void onClockChanged(ce::Device& device, ce::FileTime newLocalNow) {
    // The running device service starts the time-change notifications' programs; a device whose
    // service does not run is switched off and starts nothing.
    (void)ce::notifyTimeChange(device);
    (void)newLocalNow;
}

}  // namespace orlavo::device
