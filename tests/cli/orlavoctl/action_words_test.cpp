// The readable words of every action code, values outside those a field takes included: the
// table the readable `list` and `active` output shows actions by.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli/event_words.h"

namespace orlavo {
namespace {

// One case: a name printed on failure, a change applied to a fresh item, and the exact words
// expected.
struct WordsCase {
    const char* name;
    std::function<void(ORVItem&)> setup;
    std::string words;
};

// Starts from a default item, so any field a case does not set keeps its default, such as an empty
// phone.
ORVItem action(std::uint16_t code, std::uint16_t param = 0) {
    ORVItem item;
    item.actionType = code;
    item.actionParam = param;
    return item;
}

TEST(ActionWords, EveryCodeAndItsValues) {
    // Values a field does not define fall back: forwarding, flight mode, Bluetooth and Wi-Fi show
    // as off, an unknown volume mode shows its number, and codes 2 and 13 show as unknown.
    const WordsCase cases[] = {
        {"ForwardOnUnconditional",
         [](ORVItem& i) {
             i = action(CALL_FORWARD, 1);
             i.phone = u"+1";
         },
         "call forwarding on (unconditional) to +1"},
        {"ForwardOffBusy",
         [](ORVItem& i) {
             i = action(CALL_FORWARD, 0);
             i.cfReason = kForwardBusy;
         },
         "call forwarding off (busy)"},
        {"ForwardUnknownParamIsOff",
         [](ORVItem& i) {
             // Param 5 reads as off, and delay code 2 shows as 15 seconds.
             i = action(CALL_FORWARD, 5);
             i.cfReason = kForwardNoReply;
             i.cfNoReplyDelay = 2;
         },
         "call forwarding off (no reply after 15 s)"},
        {"ForwardDelayOutOfRange",
         [](ORVItem& i) {
             // Delay code 6 is out of range, so only the reason shows; with no phone set, the
             // target reads (none).
             i = action(CALL_FORWARD, 1);
             i.cfReason = kForwardNoReply;
             i.cfNoReplyDelay = 6;
         },
         "call forwarding on (no reply) to (none)"},
        {"ForwardNotReachable",
         [](ORVItem& i) {
             i = action(CALL_FORWARD, 0);
             i.cfReason = kForwardNotReachable;
         },
         "call forwarding off (not reachable)"},
        {"SmsConfirmed",
         [](ORVItem& i) {
             // Several numbers joined by ';' are shown as one string.
             i = action(SEND_SMS);
             i.phone = u"1;2";
             i.smsConfirm = 1;
         },
         "SMS to 1;2 (confirmed)"},
        {"FlightModeZeroIsOn", [](ORVItem& i) { i = action(FLIGHT_MODE, 0); }, "flight mode on"},
        {"FlightModeOneIsOff", [](ORVItem& i) { i = action(FLIGHT_MODE, 1); }, "flight mode off"},
        {"FlightModeUnknownIsOff", [](ORVItem& i) { i = action(FLIGHT_MODE, 2); },
         "flight mode off"},
        {"BluetoothOff", [](ORVItem& i) { i = action(SWITCH_BT, 0); }, "Bluetooth off"},
        {"BluetoothOn", [](ORVItem& i) { i = action(SWITCH_BT, 1); }, "Bluetooth on"},
        {"BluetoothDiscoverable", [](ORVItem& i) { i = action(SWITCH_BT, 2); },
         "Bluetooth discoverable"},
        {"BluetoothUnknownIsOff", [](ORVItem& i) { i = action(SWITCH_BT, 3); }, "Bluetooth off"},
        {"WifiOff", [](ORVItem& i) { i = action(SWITCH_WIFI, 0); }, "Wi-Fi off"},
        {"WifiOn", [](ORVItem& i) { i = action(SWITCH_WIFI, 1); }, "Wi-Fi on"},
        {"WifiUnknownIsOff", [](ORVItem& i) { i = action(SWITCH_WIFI, 2); }, "Wi-Fi off"},
        {"RunProgram",
         [](ORVItem& i) {
             // Only the program's file name appears, not its folder; with neither string set, the
             // action reads as incomplete.
             i = action(RUN_PROGRAM);
             i.program = u"\\Windows\\app.exe";
             i.parameters = u"-x";
         },
         "run app.exe -x"},
        {"RunProgramWithoutStrings", [](ORVItem& i) { i = action(RUN_PROGRAM); },
         "run program (incomplete)"},
        {"Restart", [](ORVItem& i) { i = action(RESTART, 1); }, "restart"},
        {"PowerOff", [](ORVItem& i) { i = action(POWER_OFF); }, "power off"},
        {"GprsOff", [](ORVItem& i) { i = action(GPRS_OFF); }, "GPRS off"},
        {"VolumeNormal",
         [](ORVItem& i) {
             // The low byte is the device level and the high byte the ringer level, so 0x0405 is
             // device 5, ringer 4; the mode keeps its default, which reads as normal.
             i = action(SWITCH_VOLUME);
             i.volumeLevels = 0x0405;
         },
         "volume normal, device 5, ringer 4"},
        {"VolumeVibrate",
         [](ORVItem& i) {
             i = action(SWITCH_VOLUME);
             i.volumeMode = kVolumeVibrate;
         },
         "volume vibrate"},
        {"VolumeSilent",
         [](ORVItem& i) {
             i = action(SWITCH_VOLUME);
             i.volumeMode = kVolumeSilent;
         },
         "volume silent"},
        {"VolumeUnknownMode",
         [](ORVItem& i) {
             // Mode 3 is neither normal, vibrate nor silent, so it is shown by its number.
             i = action(SWITCH_VOLUME);
             i.volumeMode = 3;
         },
         "volume mode 3"},
        {"UnassignedCode", [](ORVItem& i) { i = action(2); }, "unknown action 2"},
        {"CodeAboveTheTable", [](ORVItem& i) { i = action(13); }, "unknown action 13"},
    };
    // Every case runs even after a failure, because EXPECT_EQ does not stop the loop, and the
    // streamed name tells which case failed.
    for (const WordsCase& c : cases) {
        ORVItem item;
        c.setup(item);
        EXPECT_EQ(cli::actionWords(item), c.words) << c.name;
    }
}

}  // namespace
}  // namespace orlavo
