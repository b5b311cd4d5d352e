// How often the device has booted: each start of its service and each reboot counts one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/store/device_db.h"

namespace orlavo::device {

// Adds a boot and returns the new count; nullopt when device.db cannot be written.
std::optional<std::uint32_t> countBoot(ce::DeviceDb& db);
// 0 for a device that never booted; nullopt when device.db cannot be read.
std::optional<std::uint32_t> bootCount(ce::DeviceDb& db);

}  // namespace orlavo::device
