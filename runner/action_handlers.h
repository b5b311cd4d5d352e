// The operations the main pass calls for the queues, with the event's parameters decoded. The
// pass owns the order, the parameter checks and the write-backs; a handler only acts. The device's
// own handlers (DeviceActions) are the functions of actions.h; tests hand in recording ones.
#pragma once

#include <cstdint>
#include <string>

#include "core/orv_item.h"
#include "runner/runner_state.h"

namespace orlavo::runner {

class ActionHandlers {
  public:
    virtual ~ActionHandlers() = default;

    virtual void runProgram(RunnerState& state, const ORVItem& event) = 0;
    virtual void switchVolume(RunnerState& state, std::uint16_t mode, std::uint8_t deviceLevel,
                              std::uint8_t ringerLevel) = 0;
    // on = flight mode on (radio to minimum); off powers the radio and unlocks the SIM.
    virtual void switchFlightMode(RunnerState& state, bool on) = 0;
    // number null: forwarding off for the reason.
    virtual void setCallForwarding(RunnerState& state, const std::u16string* number,
                                   std::uint16_t reason, std::uint16_t noReplyIndex) = 0;
    virtual void switchBluetooth(RunnerState& state, std::uint16_t mode) = 0;
    virtual void switchWifi(RunnerState& state, bool on) = 0;
    // True when the message went through the messaging store.
    virtual bool sendSms(RunnerState& state, const ORVItem& event, std::uint32_t smsMethod) = 0;
    virtual void startMailSync(RunnerState& state) = 0;
    virtual void detachGprs(RunnerState& state) = 0;
    // Restart in its two halves: the radio and "Auto Restart" before the engine is freed, the
    // reboot after.
    virtual void prepareRestart(RunnerState& state) = 0;
    virtual void reboot(RunnerState& state) = 0;
    virtual void playNotificationSound(RunnerState& state) = 0;
    virtual void readSimSettings(RunnerState& state) = 0;
};

class DeviceActions final : public ActionHandlers {
  public:
    void runProgram(RunnerState& state, const ORVItem& event) override;
    void switchVolume(RunnerState& state, std::uint16_t mode, std::uint8_t deviceLevel,
                      std::uint8_t ringerLevel) override;
    void switchFlightMode(RunnerState& state, bool on) override;
    void setCallForwarding(RunnerState& state, const std::u16string* number, std::uint16_t reason,
                           std::uint16_t noReplyIndex) override;
    void switchBluetooth(RunnerState& state, std::uint16_t mode) override;
    void switchWifi(RunnerState& state, bool on) override;
    bool sendSms(RunnerState& state, const ORVItem& event, std::uint32_t smsMethod) override;
    void startMailSync(RunnerState& state) override;
    void detachGprs(RunnerState& state) override;
    void prepareRestart(RunnerState& state) override;
    void reboot(RunnerState& state) override;
    void playNotificationSound(RunnerState& state) override;
    void readSimSettings(RunnerState& state) override;
};

}  // namespace orlavo::runner
