// "\Windows\tmail.exe", the phone's mail program. With the command line " -sync" it transmits the
// messages waiting in the Outbox folders and ends; its window is not part of this device.
#include "device/phone/mail_transmit.h"
#include "platform/device/device.h"
#include "platform/files/process.h"
#include "platform/base/text.h"

int main(int argc, char** argv) {
    const std::u16string line = ce::commandLine(argc, argv);
    const auto device = ce::Device::openOwn();
    if (!device) {
        ce::reportOwnDeviceError(device.error());
        return 1;
    }
    std::u16string args = line;
    ce::trimBlanks(args);
    if (args != u"-sync") return 0;
    return orlavo::device::transmitOutbox(device->root()) ? 0 : 1;
}
