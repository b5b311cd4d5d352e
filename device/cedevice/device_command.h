// The shape shared by the commands that work on one device root: `cedevice NAME DIR [options]`.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "platform/device/device.h"

namespace orlavo::device {

// Adds the subcommand with its DIR argument. Once the command line is parsed, `run` gets the
// device, opened, and DIR as typed, and returns the exit code; a DIR that is no device root fails
// before. The caller adds further options to the returned subcommand.
CLI::App* addDeviceCommand(CLI::App& app, const std::string& name, const std::string& help,
                           int& exitCode, std::function<int(ce::Device&, const std::string&)> run);

}  // namespace orlavo::device
