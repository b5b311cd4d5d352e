// The action page as plain state: the nine actions, what each shows, its defaults when the user
// switches to it, the checks on Done or a test run, and storing into the record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/orv_item.h"
#include "editor/model/recipient_text.h"
#include "platform/store/registry.h"

namespace orlavo::editor {

// Control identifiers of the action page (also the widgets' object names).
namespace action_ids {
inline constexpr int kAction = 2206, kDisabled = 3031;
inline constexpr int kNumberLabel = 1019, kNumber = 1021, kContact = 2606;
inline constexpr int kTextLabel = 1020, kText = 1022, kConfirm = 2894;
inline constexpr int kReasonLabel = 2670, kReason = 2671, kDelayLabel = 2673, kDelay = 2674;
inline constexpr int kOptionGroup = 2893, kOption1 = 2890, kOption2 = 2891, kOption3 = 2892;
inline constexpr int kVolumeGroup = 2684, kVolumeOn = 2681, kVolumeVibrate = 2682,
                     kVolumeOff = 2683;
inline constexpr int kDevicePicture = 3092, kDeviceSlider = 2685, kRingerPicture = 3093,
                     kRingerSlider = 2886;
inline constexpr int kProgramLabel = 1004, kProgram = 2601, kProgramBrowse = 2604;
inline constexpr int kParamLabel = 2602, kParameters = 2603, kParamBrowse = 2605;
}  // namespace action_ids

struct ActionEntry {
    std::string_view key;
    std::uint16_t code;
};
// The action list, in its order.
inline constexpr ActionEntry kActionEntries[] = {
    {"DLG_SEND_SMS", SEND_SMS},
    {"DLG_CALL_FORWARD", CALL_FORWARD},
    {"DLG_SWITCH_VOLUME", SWITCH_VOLUME},
    {"DLG_FLIGHT_MODE", FLIGHT_MODE},
    {"DLG_SWITCH_BLUETOOTH", SWITCH_BT},
    {"DLG_SWITCH_WIFI", SWITCH_WIFI},
    {"DLG_GPRS_OFF", GPRS_OFF},
    {"DLG_RUN_PROGRAM", RUN_PROGRAM},
    {"DLG_RESTART", RESTART},
};
// A code not in the list shows as the first entry; a position not in it stores SMS.
int actionPosition(std::uint16_t code);
std::uint16_t actionCodeAt(int position);

// Text limits of the fields.
inline constexpr std::size_t kPathChars = 259, kSmsTextChars = 259, kStoredSmsTextChars = 1023;
inline constexpr std::size_t kNumberChars = kForwardNumberChars;

// Titles of the option group and of its buttons for an action (empty for one without them).
struct OptionTexts {
    std::string_view group;
    std::vector<std::string_view> options;
    bool stacked = false;
};
OptionTexts optionTexts(std::uint16_t code);

// The device's current volume levels (0 to 5) as the on option presets them.
struct VolumeLevels {
    int device = 3, ringer = 3;
};
VolumeLevels currentVolumeLevels(ce::Registry& registry);

struct ValidationFailure {
    std::string_view messageKey;
    int focusControl = 0;
    std::u16string argument;  // the format's one argument, for "MSG_FILE_DOESNT_EXIST"
};

class ActionForm {
  public:
    void load(const ORVItem& item);

    // The user closed the action list on `position`: recipients of SMS and call forwarding are
    // cleared and the new action's defaults set.
    void switchTo(int position);

    std::uint16_t actionCode() const { return actionCodeAt(position); }
    // Controls shown for the action, top to bottom; the ringer only on a phone.
    std::vector<int> visibleControls(bool phone) const;
    // Whether the add-recipient menu item is enabled while this page is in front.
    bool addRecipientEnabled() const;
    // The number field's limit: raised for SMS recipients.
    std::size_t numberLimit() const;

    // The on option chosen: sliders from the device when the record was not on, else stored.
    void chooseVolumeOn(ce::Registry& registry);
    void chooseVolumeOff(int option);  // vibrate (1) or off (2): sliders to 0

    // The first failing check of the action's fields; `isFile` says whether a path names an
    // existing file that is not a folder.
    std::optional<ValidationFailure> validate(
        const std::function<bool(std::u16string_view)>& isFile) const;

    // Writes the page into the record (not the schedule).
    void store(ORVItem& item) const;

    int position = 0;
    bool disabled = false;
    std::u16string number;
    std::u16string smsText;
    bool smsConfirm = false;
    int reason = 0;        // 0..3
    int delay = 3;         // 0..5
    int option = 0;        // checked option: 0 for 2890, 1 for 2891, 2 for 2892
    int volumeOption = 0;  // 0 on, 1 vibrate, 2 off
    int deviceLevel = 0, ringerLevel = 0;
    std::u16string program, parameters;
    std::uint16_t storedVolumeMode = kVolumeNormal;
    std::uint16_t storedVolumeLevels = 0;
};

// The action codes whose warning shows when storing: call forwarding, flight mode, GPRS off and
// Wi-Fi always, SMS only when not storing for a test run; and only while the warning is on.
bool warningDue(ce::Registry& registry, std::uint16_t actionCode, bool testRun);

}  // namespace orlavo::editor
