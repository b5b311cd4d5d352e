// OrlavoCustomTool.exe: run by the setup library with the action in its command line.
#include "install/customtool/custom_tool.h"
#include "platform/device/device.h"
#include "platform/files/module_path.h"
#include "platform/files/process.h"

int main(int argc, char** argv) {
    using namespace orlavo::customtool;
    const ToolAction action = parseToolAction(ce::commandLine(argc, argv));
    if (action == ToolAction::Install) {
        auto device = ce::Device::openOwn();
        if (!device) ce::reportOwnDeviceError(device.error());
        const auto self = ce::modulePath();
        const auto runner = self ? runnerBeside(*self) : std::nullopt;
        // Not waited for; a runner that cannot be started changes nothing about the answer.
        if (device && runner) (void)ce::shellOpen(*device, *runner, u"");
    }
    return exitCodeOf(action);
}
