/*
 * Builds a device subcommand whose callback opens DIR as a device and hands it to run. run's
 * result becomes the exit code, or 1 if the device cannot be opened.
 */
#include "device/cedevice/device_command.h"

#include <memory>

#include "device/cedevice/cedevice_commands.h"

namespace orlavo::device {

CLI::App* addDeviceCommand(CLI::App& app, const std::string& name, const std::string& help,
                           int& exitCode, std::function<int(ce::Device&, const std::string&)> run) {
    auto* cmd = app.add_subcommand(name, help);
    auto dir = std::make_shared<std::string>();
    addDirArgument(*cmd, *dir);
    cmd->callback([dir, run = std::move(run), &exitCode] {
        auto device = deviceArgument(*dir);
        exitCode = device ? run(*device, *dir) : 1;
    });
    return cmd;
}

}  // namespace orlavo::device
