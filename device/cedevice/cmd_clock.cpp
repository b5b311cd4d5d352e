// `cedevice clock DIR`: the device's local time, its zone and the zone's offset, in one line.
#include <cstdio>

#include "device/cedevice/cedevice_commands.h"

namespace orlavo::device {

void addClockCommand(CLI::App& app, int& exitCode) {
    auto* cmd = app.add_subcommand("clock", "Show the device's local time, zone and offset");
    auto dir = std::make_shared<std::string>();
    addDirArgument(*cmd, *dir);
    cmd->callback([dir, &exitCode] {
        auto device = deviceArgument(*dir);
        if (!device) {
            exitCode = 1;
            return;
        }
        std::string line = formatClockStatus(clockStatus(*device));
        // The status line's label is left out: the command says what it shows.
        constexpr std::string_view kLabel = "Time:      ";
        if (line.starts_with(kLabel)) line.erase(0, kLabel.size());
        std::fputs(line.c_str(), stdout);
        exitCode = 0;
    });
}

}  // namespace orlavo::device
