// The `cedevice` commands of the device service and the notification database; each lives in its
// own cmd_*.cpp like the tool's other commands (cedevice_commands.h).
#pragma once

#include <CLI/CLI.hpp>

namespace orlavo::device {

void addStartCommand(CLI::App& app, int& exitCode);
void addStopCommand(CLI::App& app, int& exitCode);
void addRunCommand(CLI::App& app, int& exitCode);
void addRebootCommand(CLI::App& app, int& exitCode);
void addNotificationsCommand(CLI::App& app, int& exitCode);

}  // namespace orlavo::device
