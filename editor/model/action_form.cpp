/*
 * Converts between a stored ORVItem and the fields of the action page. load takes the list
 * position from the record's action code, resets that action's defaults through switchTo, and then
 * copies the record fields that belong to the action, clamping out-of-range values. store writes
 * back only the current action's fields, cutting or trimming text to the field limits. Volume
 * levels are packed with the device level in the low byte and the ringer level in the high byte.
 * currentVolumeLevels reads the device's own levels from the registry for the on option.
 */
#include "editor/model/action_form.h"

#include "core/registry_access.h"
#include "core/settings.h"
#include "core/trim.h"

namespace orlavo::editor {
namespace {

namespace id = action_ids;

// substr clamps, so text shorter than `chars` is returned whole.
std::u16string cut(std::u16string_view text, std::size_t chars) {
    return std::u16string(text.substr(0, chars));
}

// The text is cut first and then trimmed, so only characters inside the limit are kept.
std::u16string trimmed(std::u16string_view text, std::size_t chars) {
    std::u16string out = cut(text, chars);
    trim(out);
    return out;
}

// Scales a raw 32-bit registry level to 0..5: 0xFFFFFFFF gives 5 and 0x99999999 gives 3. A missing
// value keeps the fallback.
int levelOf(std::optional<std::uint32_t> amount, int fallback) {
    return amount ? static_cast<int>(*amount / 0x33333333u) : fallback;
}

}  // namespace

// A linear search; an unknown code gives position 0, the SMS entry.
int actionPosition(std::uint16_t code) {
    for (std::size_t i = 0; i < std::size(kActionEntries); ++i) {
        if (kActionEntries[i].code == code) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

std::uint16_t actionCodeAt(int position) {
    if (position < 0 || position >= static_cast<int>(std::size(kActionEntries))) {
        return SEND_SMS;
    }
    return kActionEntries[position].code;
}

// Only Bluetooth has three options, and those are stacked.
OptionTexts optionTexts(std::uint16_t code) {
    switch (code) {
        case CALL_FORWARD:
            return {"DLG_CF_STATIC", {"DLG_CF_ON", "DLG_CF_OFF"}};
        case FLIGHT_MODE:
            return {"DLG_FM_STATIC", {"DLG_FM_ON", "DLG_FM_OFF"}};
        case SWITCH_BT:
            return {"DLG_BT_STATIC", {"DLG_BT_OFF", "DLG_BT_ON", "DLG_BT_DISC"}, true};
        case SWITCH_WIFI:
            return {"DLG_WIFI_STATIC", {"DLG_WIFI_OFF", "DLG_WIFI_ON"}};
        default:
            return {};
    }
}

VolumeLevels currentVolumeLevels(ce::Registry& registry) {
    // A missing Mode value counts as 0, so the plain volume keys are read.
    const bool overridden =
        getRegistryDword(registry,
                         u"HKEY_CURRENT_USER\\ControlPanel\\Notifications\\ShellOverrides\\Mode")
            .value_or(0) != 0;
    VolumeLevels levels;
    if (overridden) {
        levels.device = levelOf(
            getRegistryDword(
                registry,
                u"HKEY_CURRENT_USER\\ControlPanel\\Notifications\\ShellOverrides\\SavedVolume"),
            levels.device);
        levels.ringer = levelOf(getRegistryDword(registry,
                                                 u"HKEY_CURRENT_USER\\ControlPanel\\Notifications\\"
                                                 u"ShellOverrides\\SavedRingerVolume"),
                                levels.ringer);
    } else {
        levels.device =
            levelOf(getRegistryDword(registry, u"HKEY_CURRENT_USER\\ControlPanel\\Volume\\Volume"),
                    levels.device);
        levels.ringer =
            levelOf(getRegistryDword(registry, u"HKEY_CURRENT_USER\\ControlPanel\\Volume\\Ringer"),
                    levels.ringer);
    }
    return levels;
}

void ActionForm::load(const ORVItem& item) {
    // The position is set before switchTo, so that action's defaults are in place before the
    // record's values overwrite them.
    position = actionPosition(item.actionType);
    switchTo(position);
    storedVolumeMode = item.volumeMode;
    storedVolumeLevels = item.volumeLevels;
    // The levels are taken only from a record in normal mode. Any other mode shows both sliders at
    // 0.
    const bool on = item.volumeMode == kVolumeNormal;
    deviceLevel = on ? (item.volumeLevels & 0xFF) : 0;
    // The high byte holds the ringer level: 0x0305 gives device 5 and ringer 3.
    ringerLevel = on ? (item.volumeLevels >> 8) : 0;
    switch (actionCode()) {
        case CALL_FORWARD:
            // A reason above 3 falls back to 0, and a delay above 5 falls back to 3.
            reason = item.cfReason <= 3 ? item.cfReason : 0;
            // The inverse of store: a stored actionParam of 1 checks option 0, and a stored 0
            // checks option 1.
            option = item.actionParam == 0 ? 1 : 0;
            delay = item.cfNoReplyDelay <= 5 ? item.cfNoReplyDelay : 3;
            number = item.phone.value_or(u"");
            break;
        case SEND_SMS:
            number = item.phone.value_or(u"");
            smsText = item.smsText.value_or(u"");
            smsConfirm = item.smsConfirm != 0;
            break;
        case FLIGHT_MODE:
            option = item.actionParam == 0 ? 0 : 1;
            break;
        case SWITCH_BT:
        case SWITCH_WIFI:
            option = item.actionParam;
            break;
        case SWITCH_VOLUME:
            // Normal mode selects on (0), vibrate selects 1, and any other mode selects off (2).
            volumeOption = on ? 0 : (item.volumeMode == kVolumeVibrate ? 1 : 2);
            break;
        default:
            break;
    }
    // Program and parameters are copied whatever the action is, so they survive switching away
    // from and back to running a program.
    if (item.program) {
        program = *item.program;
    }
    if (item.parameters) {
        parameters = *item.parameters;
    }
    disabled = item.enabled == 0;
}

// Only the fields listed per action are reset. SMS text, program and parameters keep their values.
void ActionForm::switchTo(int newPosition) {
    position = newPosition;
    switch (actionCode()) {
        case SEND_SMS:
            number.clear();
            break;
        case CALL_FORWARD:
            number.clear();
            option = 0;
            reason = 0;
            delay = 3;
            break;
        case SWITCH_VOLUME:
            volumeOption = 0;
            break;
        case FLIGHT_MODE:
        case SWITCH_BT:
        case SWITCH_WIFI:
            option = 0;
            break;
        default:
            break;
    }
}

std::vector<int> ActionForm::visibleControls(bool phone) const {
    switch (actionCode()) {
        case SEND_SMS:
            return {id::kNumberLabel, id::kNumber, id::kContact,
                    id::kTextLabel,   id::kText,   id::kConfirm};
        case CALL_FORWARD: {
            std::vector<int> shown{id::kReasonLabel, id::kReason,  id::kOptionGroup,
                                   id::kOption1,     id::kOption2, id::kNumberLabel,
                                   id::kNumber,      id::kContact};
            // The delay controls appear only for the no-reply reason, because store writes the
            // delay only for it.
            if (reason == kForwardNoReply) {
                shown.insert(shown.end(), {id::kDelayLabel, id::kDelay});
            }
            return shown;
        }
        case SWITCH_VOLUME: {
            std::vector<int> shown{id::kVolumeGroup, id::kVolumeOn,      id::kVolumeVibrate,
                                   id::kVolumeOff,   id::kDevicePicture, id::kDeviceSlider};
            // The phone flag adds only the ringer picture and slider.
            if (phone) {
                shown.insert(shown.end(), {id::kRingerPicture, id::kRingerSlider});
            }
            return shown;
        }
        case FLIGHT_MODE:
        case SWITCH_WIFI:
            return {id::kOptionGroup, id::kOption1, id::kOption2};
        case SWITCH_BT:
            return {id::kOptionGroup, id::kOption1, id::kOption2, id::kOption3};
        case RUN_PROGRAM:
            return {id::kProgramLabel, id::kProgram,    id::kProgramBrowse,
                    id::kParamLabel,   id::kParameters, id::kParamBrowse};
        default:
            return {};
    }
}

bool ActionForm::addRecipientEnabled() const {
    const auto code = actionCode();
    // For call forwarding this needs option 0, the option for which validate requires a number.
    return code == SEND_SMS || (code == CALL_FORWARD && option == 0);
}

std::size_t ActionForm::numberLimit() const {
    return actionCode() == SEND_SMS ? kRecipientCapacity : kNumberChars;
}

void ActionForm::chooseVolumeOn(ce::Registry& registry) {
    volumeOption = 0;
    // A record that was not stored as on has no usable levels of its own, so the device's current
    // levels are used. Otherwise the record's packed levels are restored.
    if (storedVolumeMode != kVolumeNormal) {
        const VolumeLevels levels = currentVolumeLevels(registry);
        deviceLevel = levels.device;
        ringerLevel = levels.ringer;
    } else {
        deviceLevel = storedVolumeLevels & 0xFF;
        ringerLevel = storedVolumeLevels >> 8;
    }
}

void ActionForm::chooseVolumeOff(int chosen) {
    volumeOption = chosen;
    deviceLevel = 0;
    ringerLevel = 0;
}

// The checks run in order, and the first failure is returned with the control to focus.
std::optional<ValidationFailure> ActionForm::validate(
    const std::function<bool(std::u16string_view)>& isFile) const {
    switch (actionCode()) {
        case SEND_SMS:
            // The number is trimmed, so a number of blanks only counts as empty. The SMS text is
            // not trimmed.
            if (trimmed(number, kRecipientCapacity).empty()) {
                return ValidationFailure{"MSG_NO_SMSPHONE", id::kNumber, {}};
            }
            if (smsText.empty()) {
                return ValidationFailure{"MSG_NO_SMSMESSAGE", id::kText, {}};
            }
            break;
        case CALL_FORWARD:
            if (option == 0 && trimmed(number, kPathChars).empty()) {
                return ValidationFailure{"MSG_NO_CF_PHONE", id::kNumber, {}};
            }
            break;
        case RUN_PROGRAM: {
            // The path goes to isFile cut but untrimmed, and the same text becomes the message's
            // argument.
            const std::u16string path = cut(program, kPathChars);
            if (!isFile(path)) {
                return ValidationFailure{"MSG_FILE_DOESNT_EXIST", id::kProgram, path};
            }
            break;
        }
        default:
            break;
    }
    return std::nullopt;
}

void ActionForm::store(ORVItem& item) const {
    item.actionType = actionCode();
    switch (item.actionType) {
        case SEND_SMS:
            item.smsConfirm = smsConfirm ? 1 : 0;
            item.phone = cut(number, kRecipientCapacity);
            item.smsText = cut(smsText, kStoredSmsTextChars);
            break;
        case FLIGHT_MODE:
        case SWITCH_WIFI:
            // Any option other than 1 stores 0.
            item.actionParam = static_cast<std::uint16_t>(option == 1 ? 1 : 0);
            break;
        case SWITCH_BT:
            // An option outside 0..2 stores 0.
            item.actionParam = static_cast<std::uint16_t>(option >= 0 && option <= 2 ? option : 0);
            break;
        case RUN_PROGRAM:
            item.program = trimmed(program, kPathChars);
            item.parameters = trimmed(parameters, kPathChars);
            break;
        case SWITCH_VOLUME:
            // Ringer 3 and device 5 pack to 3*256+5 = 773 (0x0305). Two zero levels store silent
            // mode instead of normal.
            if (volumeOption == 0) {
                item.volumeLevels =
                    static_cast<std::uint16_t>((ringerLevel & 0xFF) * 256 + (deviceLevel & 0xFF));
                item.volumeMode = item.volumeLevels == 0 ? kVolumeSilent : kVolumeNormal;
            } else {
                item.volumeMode = volumeOption == 1 ? kVolumeVibrate : kVolumeSilent;
            }
            break;
        case CALL_FORWARD:
            item.cfReason = static_cast<std::uint16_t>(reason);
            // For other reasons the record keeps its earlier delay.
            if (reason == kForwardNoReply) {
                item.cfNoReplyDelay = static_cast<std::uint16_t>(delay);
            }
            item.actionParam = option == 0 ? 1 : 0;
            item.phone = cut(number, kNumberChars);
            break;
        default:
            break;
    }
    item.enabled = disabled ? 0 : 1;
}

bool warningDue(ce::Registry& registry, std::uint16_t actionCode, bool testRun) {
    // An SMS stored for a test run never warns. Every other case depends on warningEnabled.
    if (actionCode == SEND_SMS && testRun) {
        return false;
    }
    return warningEnabled(registry, actionCode);
}

}  // namespace orlavo::editor
