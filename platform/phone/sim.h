// The SIM manager: the SIM's locked state and unlocking it with its PIN.
//
// The SIM asks for its PIN when the "PIN Lock" knob is set and the right PIN has not been entered
// since the radio last powered up (phone_state.h). Three wrong PINs in a row block it (PUK
// required); the right PIN resets the count. Entered PINs are compared and forgotten: neither
// they nor the SIM's own PIN ever reach the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce {

class PhoneState;

inline constexpr std::uint32_t SIM_LOCKEDSTATE_READY = 1;
inline constexpr std::uint32_t SIM_LOCKEDSTATE_SIM_PIN = 2;
inline constexpr std::uint32_t SIM_LOCKEDSTATE_SIM_PUK = 3;

inline constexpr std::int64_t kSimPinAttempts = 3;

// The locked state as the SIM reports it.
std::uint32_t simLockedState(PhoneState& phone);

class SimSession {
  public:
    // nullopt on a device without phone or with the "Not Answering" knob. No callback is
    // supported: the session answers every call at once.
    static std::optional<SimSession> initialize(const DeviceRoot& root, std::uint32_t flags);

    SimSession(SimSession&&) noexcept = default;
    SimSession& operator=(SimSession&&) noexcept = default;
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;
    ~SimSession() = default;

    // nullopt when the SIM does not answer.
    std::optional<std::uint32_t> getPhoneLockedState();
    // Enters the PIN while the SIM asks for it (a new PIN is not supported). True when accepted;
    // false for a wrong PIN, a blocked SIM or one that does not ask. Logs kind "sim".
    [[nodiscard]] bool unlockPhone(std::u16string_view pin, const std::u16string_view* newPin);

  private:
    explicit SimSession(DeviceRoot root) : root_(std::move(root)) {}

    DeviceRoot root_;
};

}  // namespace ce
