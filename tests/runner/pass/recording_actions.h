// Action handlers that note each call as a line of words, with the parameters the pass decoded.
#pragma once

#include <string>
#include <vector>

#include "runner/action_handlers.h"

namespace orlavo::test {

// Records in `calls` every handler call the pass makes, in call order; handlers with arguments
// print them after a fixed word, the others push only that word.
class RecordingActions final : public runner::ActionHandlers {
  public:
    // Public, so tests read the recorded sequence straight after a pass.
    std::vector<std::string> calls;

    void runProgram(runner::RunnerState&, const ORVItem& event) override;
    void switchVolume(runner::RunnerState&, std::uint16_t mode, std::uint8_t deviceLevel,
                      std::uint8_t ringerLevel) override;
    void switchFlightMode(runner::RunnerState&, bool on) override;
    void setCallForwarding(runner::RunnerState&, const std::u16string* number, std::uint16_t reason,
                           std::uint16_t noReplyIndex) override;
    void switchBluetooth(runner::RunnerState&, std::uint16_t mode) override;
    void switchWifi(runner::RunnerState&, bool on) override;
    bool sendSms(runner::RunnerState&, const ORVItem& event, std::uint32_t smsMethod) override;
    // These handlers take nothing but the runner state, so only the call's word is recorded.
    void startMailSync(runner::RunnerState&) override { calls.push_back("mail-sync"); }
    void detachGprs(runner::RunnerState&) override { calls.push_back("gprs"); }
    void prepareRestart(runner::RunnerState&) override { calls.push_back("prepare-restart"); }
    void reboot(runner::RunnerState&) override { calls.push_back("reboot"); }
    void playNotificationSound(runner::RunnerState&) override { calls.push_back("sound"); }
    void readSimSettings(runner::RunnerState& state) override;

  private:
    // Takes the line by value and moves it into `calls`.
    void note(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace orlavo::test
