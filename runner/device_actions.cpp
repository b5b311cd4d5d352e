/*
 * Binds the ActionHandlers interface to the device: each override forwards its arguments unchanged
 * to a free function in runner and drops that function's result, except sendSms, whose result the
 * pass uses to start the mail sync once.
 */
#include "runner/action_handlers.h"
#include "runner/actions.h"
#include "runner/restart.h"

namespace orlavo::runner {

// Results are for tests of the actions themselves; the pass goes on whatever they say.

void DeviceActions::runProgram(RunnerState& state, const ORVItem& event) {
    (void)runner::runProgram(state, event);
}

void DeviceActions::switchVolume(RunnerState& state, std::uint16_t mode, std::uint8_t deviceLevel,
                                 std::uint8_t ringerLevel) {
    // Qualified with runner:: because an unqualified name inside the member would find this member
    // first and call itself.
    runner::switchVolume(state, mode, deviceLevel, ringerLevel);
}

void DeviceActions::switchFlightMode(RunnerState& state, bool on) {
    (void)runner::switchFlightMode(state, on);
}

void DeviceActions::setCallForwarding(RunnerState& state, const std::u16string* number,
                                      std::uint16_t reason, std::uint16_t noReplyIndex) {
    (void)runner::setCallForwarding(state, number, reason, noReplyIndex);
}

void DeviceActions::switchBluetooth(RunnerState& state, std::uint16_t mode) {
    (void)runner::switchBluetooth(state, mode);
}

void DeviceActions::switchWifi(RunnerState& state, bool on) {
    runner::switchWifi(state, on);
}

bool DeviceActions::sendSms(RunnerState& state, const ORVItem& event, std::uint32_t smsMethod) {
    // The only result passed on: true when the message went through the messaging store.
    return runner::sendSms(state, event, smsMethod);
}

void DeviceActions::startMailSync(RunnerState& state) {
    runner::startMailSync(state);
}

void DeviceActions::detachGprs(RunnerState& state) {
    (void)runner::detachGprs(state);
}

void DeviceActions::prepareRestart(RunnerState& state) {
    // The restart's first half; the pass calls reboot separately, after the engine is freed.
    runner::prepareAutoRestart(state);
}

void DeviceActions::reboot(RunnerState& state) {
    (void)runner::rebootDevice(state);
}

void DeviceActions::playNotificationSound(RunnerState& state) {
    runner::playNotificationSound(state);
}

void DeviceActions::readSimSettings(RunnerState& state) {
    // Fills state.sim, whose unlock flag and PIN switchFlightMode reads when it turns the radio
    // back on.
    runner::readSimSettings(state);
}

}  // namespace orlavo::runner
