// The Bluetooth utility call: puts the Bluetooth radio into a mode (0 off, 1 on and connectable,
// 2 discoverable) at once. It shares its state with the Bluetooth record of the wireless devices
// (wireless_devices.h) and logs kind "bluetooth" with "via" "BthSetMode".
#pragma once

#include <cstdint>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr std::uint32_t BTH_POWER_OFF = 0;
inline constexpr std::uint32_t BTH_CONNECTABLE = 1;
inline constexpr std::uint32_t BTH_DISCOVERABLE = 2;

inline constexpr std::int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::int32_t ERROR_SERVICE_NOT_ACTIVE = 1062;

// 0 on success; ERROR_INVALID_PARAMETER for another mode; ERROR_SERVICE_NOT_ACTIVE when the
// Bluetooth stack is not there ("SetMode Fails" knob) or its state cannot be written.
std::int32_t bthSetMode(const DeviceRoot& root, std::uint32_t mode);

}  // namespace ce
