// QuillonCheck.exe: started from the start-up folder at every boot; arms the runner of every
// product registered with the engine and ends with 0.
#include "install/check/boot_check.h"
#include "platform/store/clock.h"

int main() {
    const ce::DeviceRoot* device = ce::currentDevice();
    if (device != nullptr) (void)orlavo::check::armRegisteredRunners(*device, ce::localNow(device));
    return 0;
}
