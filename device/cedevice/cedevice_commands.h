// The commands of `cedevice`. Each lives in its own cmd_*.cpp and adds itself to the tool with one
// add*Command function listed in cedevice_main.cpp; its callback runs the command once the command
// line is parsed and leaves the exit code in `exitCode`.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device.h"

namespace orlavo::device {

using AddCommand = void (*)(CLI::App& app, int& exitCode);

void addCreateCommand(CLI::App& app, int& exitCode);
void addClockCommand(CLI::App& app, int& exitCode);
void addLogCommand(CLI::App& app, int& exitCode);
void addRegCommand(CLI::App& app, int& exitCode);
void addSetClockCommand(CLI::App& app, int& exitCode);
void addSetScreenCommand(CLI::App& app, int& exitCode);
void addSetTimeZoneCommand(CLI::App& app, int& exitCode);

// The device's clock as `status --json` gives it under "clock", and its readable line
// "Time:      YYYY-MM-DD HH:MM:SS Zone (UTC+hh:mm)[, clock set N s from the host's]".
nlohmann::json clockStatus(ce::Device& device);
std::string formatClockStatus(const nlohmann::json& clock);

// Prints "cedevice: <message>" as one line on stderr and returns the exit code of a failure.
int fail(std::string_view message);

// Adds the positional DIR, the device root, to a command; left out, it is the folder CE_DEVICE
// names (without DIR and CE_DEVICE the command line is incomplete: CLI::RequiredError). `dir`
// must live as long as the command.
void addDirArgument(CLI::App& cmd, std::string& dir, const std::string& help = "The device root");

// A positional argument after DIR that the command needs.
struct Positional {
    std::string name;
    std::string* value;
    std::string help;
};

// DIR and the positionals after it, all needed. Given one fewer, DIR is left out: the values move
// to the positionals after it and DIR is CE_DEVICE's. `before` (may be empty) runs first once the
// command is parsed, to sort out a command's own optional positionals.
void addDirAndArguments(CLI::App& cmd, std::string& dir, std::vector<Positional> after,
                        std::function<void()> before = {});

// The device named on the command line, opened; nullopt (after saying why on stderr) when the
// folder is not a device root or cannot be claimed.
std::optional<ce::Device> deviceArgument(const std::string& dir);

}  // namespace orlavo::device
