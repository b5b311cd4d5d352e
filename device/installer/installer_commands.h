// The installer's commands of `cedevice` (cmd_install.cpp, cmd_uninstall.cpp).
#pragma once

#include <CLI/CLI.hpp>

namespace orlavo::device {

void addInstallCommand(CLI::App& app, int& exitCode);
void addUninstallCommand(CLI::App& app, int& exitCode);

}  // namespace orlavo::device
