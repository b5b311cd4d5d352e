/*
 * Registers `cedevice reboot`, which asks the running device service to reboot through
 * exitWindowsReboot. It then reports the boot count read from the device database when one can be
 * read.
 */
#include <cstdio>
#include <string>

#include "device/service/boot_count.h"
#include "device/cedevice/cedevice_commands.h"
#include "device/cedevice/device_command.h"
#include "device/service/service_commands.h"
#include "platform/device/device.h"
#include "platform/notify/reboot.h"

namespace orlavo::device {

void addRebootCommand(CLI::App& app, int& exitCode) {
    addDeviceCommand(
        app, "reboot", "Reboot the device: end the programs its service started and boot again",
        exitCode, [](ce::Device& device, const std::string& dir) {
            if (!ce::exitWindowsReboot(device.root())) {
                return fail("cannot reboot " + dir +
                            ": no device service answers (start one with `cedevice start`)");
            }
            const auto db = device.db();
            // A missing database or boot count still counts as success; only the number is left
            // out of the message.
            if (const auto boots = db ? bootCount(**db) : std::nullopt) {
                std::printf("device rebooted (boot %u)\n", *boots);
            } else {
                std::printf("device rebooted\n");
            }
            return 0;
        });
}

}  // namespace orlavo::device
