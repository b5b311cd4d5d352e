// The phone's commands of `cedevice` (cmd_status.cpp, cmd_phone.cpp).
#pragma once

#include <CLI/CLI.hpp>

namespace orlavo::device {

void addStatusCommand(CLI::App& app, int& exitCode);
void addPhoneCommand(CLI::App& app, int& exitCode);

}  // namespace orlavo::device
