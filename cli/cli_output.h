// What every command of `orlavoctl` shares about its outcome: the exit codes, the one-line error on
// stderr, and the shape of a command's registration.
#pragma once

#include <CLI/CLI.hpp>
#include <string_view>

namespace orlavo::cli {

// Exit codes. A change whose save succeeded but whose engine could not be asked to re-arm has its
// own code, so that a script does not repeat a change that is already in the store.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotArmed = 3;

// Each command lives in its own cmd_*.cpp and adds itself with one such function, listed in
// orlavoctl_main.cpp. Its callback runs once the command line is parsed and leaves the exit code.
using AddCommand = void (*)(CLI::App& app, int& exitCode);

void addListCommand(CLI::App& app, int& exitCode);
void addActiveCommand(CLI::App& app, int& exitCode);
void addNextCommand(CLI::App& app, int& exitCode);
void addAddCommand(CLI::App& app, int& exitCode);
void addRemoveCommand(CLI::App& app, int& exitCode);
void addEnableCommands(CLI::App& app, int& exitCode);
void addSkipCommands(CLI::App& app, int& exitCode);
void addAgendaCommand(CLI::App& app, int& exitCode);
void addExportCommand(CLI::App& app, int& exitCode);

// Prints "orlavoctl: <message>" as one line on stderr and returns kExitFailed.
int fail(std::string_view message);
// The same with "orlavoctl: warning: "; the command goes on.
void warn(std::string_view message);

}  // namespace orlavo::cli
