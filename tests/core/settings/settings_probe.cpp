// Test program that the settings tests install inside a device (as a product program or as the
// help viewer). It writes two lines to <its device root>/probe.<pid>: the module folder it finds
// for itself ("folder=", "none" without one) and the command line it was given ("line=").
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/module_folder.h"
#include "platform/device/device.h"
#include "platform/files/process.h"
#include "platform/base/text.h"

int main(int argc, char** argv) {
    const auto device = ce::Device::openOwn();
    if (!device) return 3;
    const auto folder = orlavo::moduleFolder();
    std::ofstream report(device->root().root() / ("probe." + std::to_string(getpid())));
    report << "folder=" << (folder ? ce::toUtf8(*folder) : std::string("none")) << '\n';
    report << "line=" << ce::toUtf8(ce::commandLine(argc, argv)) << '\n';
    return report.good() ? 0 : 4;
}
