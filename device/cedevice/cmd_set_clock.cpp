/*
 * Adds `cedevice set-clock DIR T`, which parses T as a device-local time and stores it in the
 * device's clock. It then runs onClockChanged and prints the clock's new state in the status
 * command's format.
 */
#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "device/create/clock_change.h"
#include "platform/device/device.h"
#include "platform/store/clock.h"

namespace orlavo::device {

void addSetClockCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("set-clock", "Set the device's local time");
    auto dir = std::make_shared<std::string>();
    auto time = std::make_shared<std::string>();
    addDirAndArguments(*cmd, *dir,
                       {{"T", time.get(), "The new local time, \"YYYY-MM-DD HH:MM[:SS]\""}});
    cmd->callback([dir, time, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        // Without seconds it is that minute.
        const auto newNow =
            time->size() == 16 ? ce::parseDeviceTime(*time + ":00") : ce::parseDeviceTime(*time);
        if (!newNow) {
            exitCode = fail("not a time of the form \"YYYY-MM-DD HH:MM:SS\": " + *time);
            return;
        }
        if (!device->clock().set(*newNow)) {
            exitCode = fail("cannot store the clock in " + device->root().dbPath().string());
            return;
        }
        // Runs only once the clock has been stored, and is given the new local time.
        onClockChanged(*device, *newNow);
        std::string line = formatClockStatus(clockStatus(*device));
        constexpr std::string_view kLabel = "Time:      ";
        // Reuses the status line without its "Time:" label, so the output reads "Clock set: <time>
        // <zone> (UTC±hh:mm)…". The status line's own newline ends it.
        if (line.starts_with(kLabel)) line.erase(0, kLabel.size());
        std::printf("Clock set: %s", line.c_str());
        exitCode = 0;
    });
}

}  // namespace orlavo::device
