/*
 * Registers `cedevice reboot DIR`, which checks the device root and asks the platform to reboot
 * the device through its running service. It then opens the device database and reports the boot
 * count when one can be read. The exit code is 1 for a bad root or when no service answers, and 0
 * after a reboot.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "device/boot_count.h"
#include "device/cedevice_commands.h"
#include "device/service_commands.h"
#include "platform/device_db.h"
#include "platform/reboot.h"

namespace orlavo::device {

void addRebootCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand(
        "reboot", "Reboot the device: end the programs its service started and boot again");
    // The path lives in a shared_ptr so the callback, which runs after parsing, still reaches it
    // after this function has returned.
    auto dir = std::make_shared<std::string>();
    cmd->add_option("DIR", *dir, "The device root")->required();
    cmd->callback([dir, &exitCode] {
        const auto root = deviceRootArgument(*dir);
        if (!root) {
            exitCode = 1;
            return;
        }
        if (!ce::exitWindowsReboot(*root)) {
            exitCode = fail("cannot reboot " + *dir +
                            ": no device service answers (start one with `cedevice start`)");
            return;
        }
        const auto db = ce::DeviceDb::open(*root);
        // Without a database or a count, the plain message is printed instead.
        const auto boots = db ? bootCount(*db) : std::nullopt;
        if (boots) {
            std::printf("device rebooted (boot %u)\n", *boots);
        } else {
            std::printf("device rebooted\n");
        }
        exitCode = 0;
    });
}

}  // namespace orlavo::device
