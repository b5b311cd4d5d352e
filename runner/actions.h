// The actions the runner performs on the phone, one function per operation, called by the main
// pass in its fixed order. Results are returned for tests; the main pass ignores them.
#pragma once

#include <cstdint>
#include <string>

#include "core/orv_item.h"
#include "runner/runner_state.h"

namespace orlavo::runner {

// Program launch and restart.
bool runProgram(RunnerState& state, const ORVItem& event);
// Reads "SIM Unlock" and the sealed PIN into state.sim (once per pass).
void readSimSettings(RunnerState& state);

// Radio interface layer: results 1 done, -1 no session, -2 no answer (or GPRS rejected),
// -3 call forwarding command rejected.
int setCallForwarding(RunnerState& state, const std::u16string* number, std::uint16_t reason,
                      std::uint16_t noReplyIndex);
int detachGprs(RunnerState& state);
std::u16string cleanNumber(std::u16string_view text);

// Device switches.
bool switchFlightMode(RunnerState& state, bool on);
int switchBluetooth(RunnerState& state, std::uint16_t mode);
void switchWifi(RunnerState& state, bool on);
int phoneRadioState(RunnerState& state);

// SMS: by the SMS API (method 2) or through the messaging store (0, 1, others). Returns true when
// the event went the messaging-store way, so that the caller starts the mail program's send once.
bool sendSms(RunnerState& state, const ORVItem& event, std::uint32_t smsMethod);
void startMailSync(RunnerState& state);

// Sound.
void switchVolume(RunnerState& state, std::uint16_t mode, std::uint8_t deviceLevel,
                  std::uint8_t ringerLevel);
void playNotificationSound(RunnerState& state);

}  // namespace orlavo::runner
