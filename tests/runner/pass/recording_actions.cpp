/*
 * Test handlers that turn each call and its decoded arguments into one line of text, appended to
 * `calls` in the order the pass makes the calls, so tests compare the pass's behaviour with plain
 * string lists; readSimSettings also marks the SIM settings as loaded in the runner state.
 */
#include "recording_actions.h"

#include "platform/base/text.h"

namespace orlavo::test {

void RecordingActions::runProgram(runner::RunnerState&, const ORVItem& event) {
    // An event without parameters records "program " with an empty rest.
    note("program " + ce::toUtf8(event.parameters.value_or(u"")));
}

void RecordingActions::switchVolume(runner::RunnerState&, std::uint16_t mode,
                                    std::uint8_t deviceLevel, std::uint8_t ringerLevel) {
    note("volume " + std::to_string(mode) + " " + std::to_string(deviceLevel) + " " +
         std::to_string(ringerLevel));
}

void RecordingActions::switchFlightMode(runner::RunnerState&, bool on) {
    note(on ? "flight-mode on" : "flight-mode off");
}

void RecordingActions::setCallForwarding(runner::RunnerState&, const std::u16string* number,
                                         std::uint16_t reason, std::uint16_t noReplyIndex) {
    // A null number stands for switching forwarding off and records "off" in place of a number.
    note("forward " + (number ? ce::toUtf8(*number) : std::string("off")) + " " +
         std::to_string(reason) + " " + std::to_string(noReplyIndex));
}

void RecordingActions::switchBluetooth(runner::RunnerState&, std::uint16_t mode) {
    note("bluetooth " + std::to_string(mode));
}

void RecordingActions::switchWifi(runner::RunnerState&, bool on) {
    note(on ? "wifi on" : "wifi off");
}

bool RecordingActions::sendSms(runner::RunnerState&, const ORVItem&, std::uint32_t smsMethod) {
    note("sms " + std::to_string(smsMethod));
    // Returns true for every method but 2; the pass tests show that a true result is followed by
    // one mail sync.
    return smsMethod != 2;  // the messaging store unless by the SMS API
}

void RecordingActions::readSimSettings(runner::RunnerState& state) {
    calls.push_back("read-sim");
    // Sets the loaded flag on the runner state, as a real read would, so the pass goes on as if
    // the SIM settings were loaded.
    state.sim.loaded = true;
}

}  // namespace orlavo::test
