#include "install/setup/custom_tool_start.h"

#include "core/module_folder.h"
#include "platform/files/process.h"

namespace orlavo::setup {

void runCustomTool(ce::Device& device, std::u16string_view tool, std::u16string_view commandLine) {
    if (!fileExists(device.root(), tool)) return;
    if (auto process = ce::startProcess(device, tool, commandLine)) {
        // A tool still running after the wait goes on alone; its handle reaps it later.
        (void)process->wait(kCustomToolWaitMs);
    }
    // Here the platform broadcasts WM_SETTINGCHANGE (242, 0) to every top-level window, so that
    // the shell re-reads what the tool may have changed. No window of this device listens for
    // it, so there is nothing to send.
}

}  // namespace orlavo::setup
