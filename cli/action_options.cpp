/*
 * Turns the action options of a new-event command into the action fields of an ORVItem.
 * addActionOptions registers each option with CLI11 and keeps the returned CLI::Option pointers in
 * ActionOptions. After parsing, applyAction reads those pointers through given() to tell which
 * options appeared. It hands everything to a short-lived ActionBuilder whose build() demands
 * exactly one action and rejects details that lack their action. It then runs one per-action
 * method that checks the values and writes them into the event; any failure leaves a one-line
 * message in the caller's error string and returns false.
 */
#include "cli/action_options.h"

#include <array>
#include <optional>
#include <string_view>

#include "cli/option_values.h"
#include "core/action_table.h"
#include "core/trim.h"
#include "platform/base/text.h"
#include "platform/files/device_files.h"

namespace orlavo::cli {

namespace {

// What the editor's fields hold at most, in UTF-16 characters.
constexpr std::size_t kRecipientsLimit = 4095;
constexpr std::size_t kSmsTextLimit = 259;
constexpr std::size_t kForwardNumberLimit = 47;
// kProgramLimit serves both the program path and its parameters, each measured after trimming.
constexpr std::size_t kProgramLimit = 259;

// Converts to UTF-16 before trimming, so the result is in the unit the limits and the event's text
// fields use; it serves emptiness checks and values stored trimmed.
std::u16string trimmed(const std::string& text) {
    std::u16string value = ce::toUtf16(text);
    trim(value);
    return value;
}

// Holds references to the parsed options, the device, the event and the error string for one
// build() call; applyAction creates it as a temporary, so the referenced objects only need to live
// through that call.
class ActionBuilder {
  public:
    ActionBuilder(const ActionOptions& options, const ce::DeviceRoot& device, ORVItem& event,
                  std::string& error)
        : o_(options), device_(device), event_(event), error_(error) {}

    bool build() {
        // The nine options that each name an action; --disabled and the detail options are left
        // out, so they never count toward the one action.
        const std::array<const CLI::Option*, 9> actions = {
            o_.smsOption,        o_.callForwardOption, o_.volumeOption,
            o_.flightModeOption, o_.bluetoothOption,   o_.wifiOption,
            o_.gprsOffOption,    o_.runOption,         o_.restartOption};
        int count = 0;
        for (const auto* action : actions) count += given(action) ? 1 : 0;
        if (count != 1) {
            return failWith(
                "give exactly one action: --sms, --call-forward, --volume, --flight-mode, "
                "--bluetooth, --wifi, --gprs-off, --run or --restart");
        }
        // Details are checked before any action method runs, so a stray detail such as --text with
        // --wifi is reported even when the action itself is valid.
        if (!checkDetailsBelongTo()) return false;
        // The enabled flag is written for every action, before the action's own checks run.
        event_.enabled = o_.disabled ? 0 : 1;
        if (given(o_.smsOption)) return sms();
        if (given(o_.callForwardOption)) return callForward();
        if (given(o_.volumeOption)) return volume();
        if (given(o_.flightModeOption)) return onOff(o_.flightMode, "--flight-mode", FLIGHT_MODE);
        if (given(o_.bluetoothOption)) return bluetooth();
        if (given(o_.wifiOption)) return onOff(o_.wifi, "--wifi", SWITCH_WIFI);
        if (given(o_.runOption)) return runProgram();
        // Reached only for --gprs-off or --restart: the count was 1 and none of the seven others
        // matched, so a false gprs-off test means restart.
        event_.actionType = given(o_.gprsOffOption) ? GPRS_OFF : RESTART;
        return true;
    }

  private:
    bool failWith(std::string message) {
        error_ = std::move(message);
        return false;
    }

    // Fails only when the detail appears without its action; `names` is the whole error message,
    // not an option name.
    bool detailBelongs(const CLI::Option* detail, const CLI::Option* action, const char* names) {
        if (given(detail) && !given(action)) return failWith(std::string(names));
        return true;
    }

    bool checkDetailsBelongTo() {
        // The && chain stops at the first mismatch, so with several stray details the error names
        // the first one in this order.
        return detailBelongs(o_.textOption, o_.smsOption, "--text goes with --sms") &&
               detailBelongs(o_.confirmOption, o_.smsOption, "--confirm goes with --sms") &&
               detailBelongs(o_.reasonOption, o_.callForwardOption,
                             "--reason goes with --call-forward") &&
               detailBelongs(o_.numberOption, o_.callForwardOption,
                             "--number goes with --call-forward") &&
               detailBelongs(o_.delayOption, o_.callForwardOption,
                             "--delay goes with --call-forward") &&
               detailBelongs(o_.deviceLevelOption, o_.volumeOption,
                             "--device-level goes with --volume") &&
               detailBelongs(o_.ringerLevelOption, o_.volumeOption,
                             "--ringer-level goes with --volume") &&
               detailBelongs(o_.paramsOption, o_.runOption, "--params goes with --run");
    }

    bool sms() {
        // The emptiness test uses the trimmed text, so recipients of only blanks fail, while the
        // length test and the stored value use the text untrimmed.
        if (trimmed(o_.sms).empty()) return failWith("--sms needs at least one recipient");
        const std::u16string recipients = ce::toUtf16(o_.sms);
        if (recipients.size() > kRecipientsLimit) {
            return failWith("--sms holds at most 4095 characters");
        }
        // The message is tested untrimmed: an empty --text fails but a message of blanks is
        // accepted.
        if (!given(o_.textOption) || o_.text.empty()) {
            return failWith("an SMS needs a message: --text TEXT");
        }
        const std::u16string text = ce::toUtf16(o_.text);
        if (text.size() > kSmsTextLimit) return failWith("--text holds at most 259 characters");
        event_.actionType = SEND_SMS;
        // Stored as typed: blanks count as text, and the runner reads the recipient entries.
        event_.phone = recipients;
        event_.smsText = text;
        event_.smsConfirm = o_.confirm ? 1 : 0;
        return true;
    }

    bool callForward() {
        // *on is 1 for on, as the number check below shows.
        const auto on = parseWord(o_.callForward, kOffOnWords);
        if (!on) return failWith("--call-forward takes on or off, not \"" + o_.callForward + "\"");
        std::size_t reason = kForwardUnconditional;
        if (given(o_.reasonOption)) {
            const auto value = parseWord(o_.reason, kForwardReasonWords);
            if (!value) {
                return failWith("--reason takes " + wordList(kForwardReasonWords) + ", not \"" +
                                o_.reason + "\"");
            }
            reason = *value;
        }
        if (*on == 1 && trimmed(o_.number).empty()) {
            return failWith("call forwarding on needs the number to forward to: --number N");
        }
        const std::u16string number = ce::toUtf16(o_.number);
        // The length limit applies even when switching off, though then the number is written only
        // if --number was given.
        if (number.size() > kForwardNumberLimit) {
            return failWith("--number holds at most 47 characters");
        }
        event_.actionType = CALL_FORWARD;
        event_.actionParam = static_cast<std::uint16_t>(*on);
        event_.cfReason = static_cast<std::uint16_t>(reason);
        // Without --delay, cfNoReplyDelay is not touched and keeps whatever the event held.
        if (given(o_.delayOption)) {
            // --delay needs an explicit --reason no-reply; with the default unconditional reason
            // it fails.
            if (reason != kForwardNoReply) return failWith("--delay goes with --reason no-reply");
            const auto delay = parseWord(o_.delay, kNoReplyDelayWords);
            if (!delay) {
                return failWith("--delay takes " + wordList(kNoReplyDelayWords) +
                                " seconds, not \"" + o_.delay + "\"");
            }
            event_.cfNoReplyDelay = static_cast<std::uint16_t>(*delay);
        }
        // With --call-forward off and no --number, the event's phone is left as it was.
        if (given(o_.numberOption)) event_.phone = number;
        return true;
    }

    bool volume() {
        const auto mode = parseWord(o_.volume, kVolumeModeWords);
        if (!mode) {
            return failWith("--volume takes " + wordList(kVolumeModeWords) + ", not \"" +
                            o_.volume + "\"");
        }
        event_.actionType = SWITCH_VOLUME;
        if (*mode != kVolumeNormal) {
            // Any level option with vibrate or silent is an error, not ignored.
            if (given(o_.deviceLevelOption) || given(o_.ringerLevelOption)) {
                return failWith("--device-level and --ringer-level go with --volume normal");
            }
            // Vibrate and silent keep the levels for a later switch back to normal.
            event_.volumeMode = static_cast<std::uint16_t>(*mode);
            return true;
        }
        // Levels not given start from the event's packed value, device in the low byte and ringer
        // above it; e.g. volumeLevels 0x0305 gives device 5 and ringer 3.
        std::int32_t deviceLevel = event_.volumeLevels & 0xFF;
        std::int32_t ringerLevel = event_.volumeLevels >> 8;
        if (given(o_.deviceLevelOption)) {
            const auto level = parseNumber(o_.deviceLevel, 0, 5);
            if (!level)
                return failWith("--device-level takes 0 to 5, not \"" + o_.deviceLevel + "\"");
            deviceLevel = *level;
        }
        if (given(o_.ringerLevelOption)) {
            const auto level = parseNumber(o_.ringerLevel, 0, 5);
            if (!level)
                return failWith("--ringer-level takes 0 to 5, not \"" + o_.ringerLevel + "\"");
            ringerLevel = *level;
        }
        // Repacks ringer above device: ringer 4 and device 2 give 4 * 256 + 2 = 1026 (0x0402).
        event_.volumeLevels = static_cast<std::uint16_t>(ringerLevel * 256 + deviceLevel);
        // Normal with both levels at 0 is silence, and is stored as such.
        event_.volumeMode = event_.volumeLevels == 0 ? kVolumeSilent : kVolumeNormal;
        return true;
    }

    // The parameter is the value of the word, whichever of "on" and "off" the action keeps as 0.
    bool onOff(const std::string& value, const char* option, std::uint16_t action) {
        // The accepted words and their values come from the action table for this action's
        // actionParam, so --flight-mode and --wifi share this method while each maps on and off by
        // its own table.
        const auto param = parseWord(value, valueWords(action, &ORVItem::actionParam));
        if (!param) {
            return failWith(std::string(option) + " takes on or off, not \"" + value + "\"");
        }
        event_.actionType = action;
        event_.actionParam = static_cast<std::uint16_t>(*param);
        return true;
    }

    bool bluetooth() {
        const auto mode = parseWord(o_.bluetooth, kBluetoothWords);
        if (!mode) {
            return failWith("--bluetooth takes " + wordList(kBluetoothWords) + ", not \"" +
                            o_.bluetooth + "\"");
        }
        event_.actionType = SWITCH_BT;
        event_.actionParam = static_cast<std::uint16_t>(*mode);
        return true;
    }

    bool runProgram() {
        // Both values are trimmed before the length checks and are stored trimmed, unlike the SMS
        // fields.
        const std::u16string program = trimmed(o_.run);
        const std::u16string parameters = trimmed(o_.params);
        if (program.size() > kProgramLimit) return failWith("--run holds at most 259 characters");
        if (parameters.size() > kProgramLimit) {
            return failWith("--params holds at most 259 characters");
        }
        // The device is asked for the path's attributes before the emptiness test; the program
        // passes only when the path is non-empty, the lookup returns a value and the directory bit
        // is clear, so a folder such as \Windows fails.
        const auto attributes = ce::fileAttributes(device_, program);
        if (program.empty() || !attributes || (*attributes & ce::kFileAttributeDirectory) != 0) {
            return failWith("the program \"" + o_.run +
                            "\" is no file of the device (give a device path such as "
                            "\\Windows\\app.exe)");
        }
        event_.actionType = RUN_PROGRAM;
        event_.program = program;
        event_.parameters = parameters;  // an empty text is stored as an empty string
        return true;
    }

    const ActionOptions& o_;
    const ce::DeviceRoot& device_;
    ORVItem& event_;
    std::string& error_;
};

}  // namespace

// Must run before the command line is parsed: the stored Option pointers are what build() later
// asks given() about, and the strings and bools receive the parsed values.
void addActionOptions(CLI::App& cmd, ActionOptions& o) {
    // The group names only sort the help output; the one-action rule is enforced in build(), not
    // by CLI11.
    const char* group = "Action (exactly one)";
    o.smsOption =
        cmd.add_option("--sms", o.sms, "Send an SMS to NUMBERS, entries separated by \";\"")
            ->type_name("NUMBERS")
            ->group(group);
    o.callForwardOption = cmd.add_option("--call-forward", o.callForward,
                                         "Switch call forwarding on or off; off removes only the "
                                         "forwarding of the event's reason (--reason)")
                              ->type_name("on|off")
                              ->group(group);
    o.volumeOption =
        cmd.add_option("--volume", o.volume, "Switch the sound profile: normal, vibrate or silent")
            ->type_name("MODE")
            ->group(group);
    o.flightModeOption =
        cmd.add_option("--flight-mode", o.flightMode, "Switch flight mode on or off")
            ->type_name("on|off")
            ->group(group);
    o.bluetoothOption =
        cmd.add_option("--bluetooth", o.bluetooth, "Switch Bluetooth off, on or discoverable")
            ->type_name("MODE")
            ->group(group);
    o.wifiOption = cmd.add_option("--wifi", o.wifi, "Switch Wi-Fi off or on")
                       ->type_name("on|off")
                       ->group(group);
    o.gprsOffOption = cmd.add_flag("--gprs-off", o.gprsOff, "Switch GPRS off")->group(group);
    o.runOption = cmd.add_option("--run", o.run, "Run the program at this device path")
                      ->type_name("PROGRAM")
                      ->group(group);
    o.restartOption = cmd.add_flag("--restart", o.restart, "Restart the device")->group(group);

    const char* details = "Action details";
    o.textOption = cmd.add_option("--text", o.text, "SMS: the message (1..259 characters)")
                       ->type_name("TEXT")
                       ->group(details);
    o.confirmOption = cmd.add_flag("--confirm", o.confirm, "SMS: ask for a delivery confirmation")
                          ->group(details);
    o.reasonOption = cmd.add_option("--reason", o.reason,
                                    "Call forwarding: unconditional (default), no-reply, busy "
                                    "or unreachable")
                         ->type_name("R")
                         ->group(details);
    o.numberOption = cmd.add_option("--number", o.number,
                                    "Call forwarding: the number to forward to (needed when on)")
                         ->type_name("N")
                         ->group(details);
    o.delayOption = cmd.add_option("--delay", o.delay,
                                   "Call forwarding no-reply: seconds 5, 10, 15, 20 (default), "
                                   "25 or 30")
                        ->type_name("S")
                        ->group(details);
    o.deviceLevelOption = cmd.add_option("--device-level", o.deviceLevel,
                                         "Volume normal: device level 0..5 (default 3)")
                              ->type_name("L")
                              ->group(details);
    o.ringerLevelOption = cmd.add_option("--ringer-level", o.ringerLevel,
                                         "Volume normal: ringer level 0..5 (default 3)")
                              ->type_name("L")
                              ->group(details);
    o.paramsOption = cmd.add_option("--params", o.params, "Run: the program's parameters")
                         ->type_name("TEXT")
                         ->group(details);
    // --disabled keeps no Option pointer and belongs to no group: build() reads only its bool, and
    // it combines with any action.
    cmd.add_flag("--disabled", o.disabled, "Add the event switched off");
}

// Creates the builder as a temporary for the single build() call; call only after the command line
// has been parsed.
bool applyAction(const ActionOptions& options, const ce::DeviceRoot& device, ORVItem& event,
                 std::string& error) {
    return ActionBuilder(options, device, event, error).build();
}

}  // namespace orlavo::cli
