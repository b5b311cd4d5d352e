// A readable summary of a device's phone: radio and registration, SIM, call forwarding, GPRS,
// Bluetooth, Wi-Fi, sound profile and volumes, messages sent. `cedevice status` prints it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/files/device_root.h"

namespace orlavo::device {

// nullopt when device.db cannot be read.
std::optional<nlohmann::json> phoneStatus(const ce::DeviceRoot& root);
// The summary as lines of text.
std::string formatPhoneStatus(const nlohmann::json& status);

}  // namespace orlavo::device
