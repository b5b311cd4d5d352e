// The platform's reboot (ExitWindowsEx with EWX_REBOOT): the device service ends the programs it
// started, counts the boot and boots again, running the start-up folder's shortcuts.
#pragma once

#include "platform/files/device_root.h"

namespace ce {

// Asks the device's service to reboot and waits until it has booted again; a caller that the
// service started is ended on the way and never returns. False when no service runs or it did
// not answer.
[[nodiscard]] bool exitWindowsReboot(const DeviceRoot& device);

}  // namespace ce
