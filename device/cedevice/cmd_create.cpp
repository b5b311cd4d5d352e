/*
 * Registers `cedevice create DIR`, which builds a new device root through createDevice and prints
 * the command that starts it. On failure it prints createDevice's message and takes fail's exit
 * code.
 */
#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "device/create/create_device.h"

namespace orlavo::device {

void addCreateCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "create", "Make a new device root: its folders, registry values, a phone with radio on");
    // Shared with the callback, so the string CLI11 writes DIR into outlives this function.
    auto dir = std::make_shared<std::string>();
    addDirArgument(*cmd, *dir, "The new device root (must not exist or be empty)");
    cmd->callback([dir, &exitCode] {
        std::string error;
        if (!createDevice(*dir, error)) {
            exitCode = fail(error);
            return;
        }
        std::printf("Created the device %s; switch it on with: cedevice start %s\n", dir->c_str(),
                    dir->c_str());
        exitCode = 0;
    });
}

}  // namespace orlavo::device
