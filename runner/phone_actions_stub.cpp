// Stand-ins for the phone actions while orlavo_runner_actions is not built; they do nothing.
#include "runner/actions.h"

namespace orlavo::runner {

// None of these phone actions acts. The int ones return -1, switchFlightMode and sendSms return
// false, and the void ones do nothing.
int setCallForwarding(RunnerState&, const std::u16string*, std::uint16_t, std::uint16_t) {
    return -1;
}
int detachGprs(RunnerState&) {
    return -1;
}
// The text comes back unchanged, so SMS destinations keep their brackets and blanks.
std::u16string cleanNumber(std::u16string_view text) {
    return std::u16string(text);
}
bool switchFlightMode(RunnerState&, bool) {
    return false;
}
int switchBluetooth(RunnerState&, std::uint16_t) {
    return -1;
}
void switchWifi(RunnerState&, bool) {}
// 0 never equals 1, so prepareAutoRestart always writes marker 0 with this function.
int phoneRadioState(RunnerState&) {
    return 0;
}
bool sendSms(RunnerState&, const ORVItem&, std::uint32_t) {
    return false;
}
void startMailSync(RunnerState&) {}
void switchVolume(RunnerState&, std::uint16_t, std::uint8_t, std::uint8_t) {}
void playNotificationSound(RunnerState&) {}

}  // namespace orlavo::runner
