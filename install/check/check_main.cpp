// QuillonCheck.exe: started from the start-up folder at every boot; arms the runner of every
// product registered with the engine and ends with 0.
#include "install/check/boot_check.h"
#include "platform/device/device.h"

int main() {
    auto device = ce::Device::openOwn();
    if (!device) {
        ce::reportOwnDeviceError(device.error());
        return 0;
    }
    (void)orlavo::check::armRegisteredRunners(*device, device->clock().localNow());
    return 0;
}
