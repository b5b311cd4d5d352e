// OrlavoUtil.exe: started by the device at an event time (the engine's notification), at a clock
// change, at boot, by the editor's test run and by the custom tool; performs one pass and ends
// with exit code 0 whatever happened.
#include <exception>

#include "platform/base/heap_growth.h"
#include "platform/device/device.h"
#include "platform/files/module_path.h"
#include "platform/files/process.h"
#include "runner/action_handlers.h"
#include "runner/main_pass.h"

int main(int argc, char** argv) {
    ce::growHeapInLargeSteps();
    try {
        auto device = ce::Device::openOwn();
        if (!device) {
            ce::reportOwnDeviceError(device.error());
            return 0;
        }
        orlavo::runner::RunnerState state =
            orlavo::runner::makeRunnerState(*device, ce::modulePath().value_or(u""));
        orlavo::runner::DeviceActions actions;
        orlavo::runner::runPass(state, ce::commandLine(argc, argv), actions);
    } catch (const std::exception&) {
        // The runner shows and logs nothing; out of memory ends the pass like any failure.
    }
    return 0;
}
