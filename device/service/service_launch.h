// `cedevice start`: the device service in its own session, detached from the terminal, with its
// start reported back over a pipe ("ready PID", "running PID" or "failed MESSAGE", one line).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "device/service/device_service.h"
#include "platform/files/device_root.h"

namespace orlavo::device {

// The report line of a start, and back; nullopt for a line that is not one.
std::string formatServiceStart(const ServiceStart& start);
std::optional<ServiceStart> parseServiceStart(std::string_view line);

// Starts `cedevice run DIR` (the program `cedevice`) for the device and waits until the service
// runs or says why it cannot. AlreadyRunning when the device has a service already.
ServiceStart launchDeviceService(const ce::DeviceRoot& root, const std::filesystem::path& cedevice);

}  // namespace orlavo::device
