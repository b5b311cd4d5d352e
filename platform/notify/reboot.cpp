/*
 * Passes the reboot to the device service as a Reboot request.
 */
#include "platform/notify/reboot.h"

#include "platform/notify/service_channel.h"

namespace ce {

bool exitWindowsReboot(const DeviceRoot& device) {
    return requestService(device, ServiceRequest::Reboot) == ServiceAnswer::Done;
}

}  // namespace ce
