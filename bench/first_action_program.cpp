// The trivial program the runner is compared with: started the same way, its only work is the
// runner's action, starting a program through the platform on its own device. Given a count, it
// starts the program that many times, one after another, as a runner starts one per due event.
#include <cstdlib>

#include "platform/device/device.h"
#include "platform/files/process.h"

int main(int argc, char** argv) {
    auto device = ce::Device::openOwn();
    if (!device) return 1;
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    for (int i = 0; i < count; ++i) {
        if (!ce::startProcess(*device, u"\\Program Files\\Bench\\tick.exe", u"/S")) return 1;
    }
    return 0;
}
