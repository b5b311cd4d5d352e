// The trivial program the runner's start-up is compared with: started the same way, its only work
// is the runner's first action, starting a program through the platform on its own device.
#include "platform/device/device.h"
#include "platform/files/process.h"

int main() {
    auto device = ce::Device::openOwn();
    if (!device) return 1;
    return ce::startProcess(*device, u"\\Program Files\\Bench\\tick.exe", u"/S") ? 0 : 1;
}
