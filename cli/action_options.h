// The action of a new event on the command line: one option names the action, a few more give its
// details. Values are checked as the editor's action page checks them and stored as it stores them.
//
//   --sms NUMBERS --text TEXT [--confirm]       send an SMS to "n1;n2;..." (entries as in the
//                                               editor: a number or "Name" <number>)
//   --call-forward on|off [--reason R] [--number N] [--delay S]
//                                               R unconditional|no-reply|busy|unreachable;
//                                               N needed when on; S 5..30 (no-reply only)
//   --volume normal|vibrate|silent [--device-level L] [--ringer-level L]    L 0..5, normal only
//   --flight-mode on|off,  --bluetooth off|on|discoverable,  --wifi off|on
//   --gprs-off,  --restart
//   --run PROGRAM [--params TEXT]               PROGRAM: a file of the device ("\Windows\x.exe")
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "core/orv_item.h"
#include "platform/files/device_root.h"

namespace orlavo::cli {

struct ActionOptions {
    std::string sms, text, callForward, reason, number, delay, volume, deviceLevel, ringerLevel,
        flightMode, bluetooth, wifi, run, params;
    bool confirm = false, gprsOff = false, restart = false, disabled = false;

    CLI::Option* smsOption = nullptr;
    CLI::Option* textOption = nullptr;
    CLI::Option* confirmOption = nullptr;
    CLI::Option* callForwardOption = nullptr;
    CLI::Option* reasonOption = nullptr;
    CLI::Option* numberOption = nullptr;
    CLI::Option* delayOption = nullptr;
    CLI::Option* volumeOption = nullptr;
    CLI::Option* deviceLevelOption = nullptr;
    CLI::Option* ringerLevelOption = nullptr;
    CLI::Option* flightModeOption = nullptr;
    CLI::Option* bluetoothOption = nullptr;
    CLI::Option* wifiOption = nullptr;
    CLI::Option* gprsOffOption = nullptr;
    CLI::Option* restartOption = nullptr;
    CLI::Option* runOption = nullptr;
    CLI::Option* paramsOption = nullptr;
};

void addActionOptions(CLI::App& cmd, ActionOptions& options);

// Writes the action and the enabled flag into the event; a program to run must exist on `device`.
// False with `error` set to one line when the options do not make a valid action.
[[nodiscard]] bool applyAction(const ActionOptions& options, const ce::DeviceRoot& device,
                               ORVItem& event, std::string& error);

}  // namespace orlavo::cli
