// `cedevice set-timezone DIR ZONE`: the device's own time zone, an IANA name.
#include "device/cedevice/cedevice_commands.h"
#include "device/create/clock_change.h"
#include "platform/device/device.h"

namespace orlavo::device {

void addSetTimeZoneCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("set-timezone", "Set the device's time zone");
    auto dir = std::make_shared<std::string>();
    auto zone = std::make_shared<std::string>();
    addDirAndArguments(*cmd, *dir,
                       {{"ZONE", zone.get(), "An IANA time zone name, e.g. Europe/Berlin"}});
    cmd->callback([dir, zone, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        if (auto set = device->clock().setZone(*zone); !set) {
            exitCode = fail(set.error().message());
            return;
        }
        // A new zone changes the local time as setting the clock does.
        onClockChanged(*device, device->clock().localNow());
        exitCode = 0;
    });
}

}  // namespace orlavo::device
