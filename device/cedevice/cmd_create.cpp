#include "device/cedevice/cedevice_commands.h"
#include "device/create/create_device.h"

namespace orlavo::device {

void addCreateCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "create", "Make a new device root: its folders, registry values, a phone with radio on");
    auto dir = std::make_shared<std::string>();
    cmd->add_option("DIR", *dir, "The new device root (must not exist or be empty)")->required();
    cmd->callback([dir, &exitCode] {
        std::string error;
        exitCode = createDevice(*dir, error) ? 0 : fail(error);
    });
}

}  // namespace orlavo::device
