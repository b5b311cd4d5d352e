// The device's notification database: entries that make the device service start a program at a
// local time (time trigger) or at a system event such as a clock change (event trigger). Setting
// or clearing an entry wakes the device service so that it re-plans at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device_root.h"
#include "platform/time.h"

namespace ce {

enum class TriggerType : std::uint32_t {
    Event = 1,  // start the application when the system event happens
    Time = 2,   // start the application at the start time
};

enum class SystemEvent : std::uint32_t {
    None = 0,
    TimeChange = 1,  // the system time has changed
};

// The trigger record as the engine fills it; `size` is the platform layout's 52 bytes.
struct NotificationTrigger {
    std::uint32_t size = 52;
    TriggerType type = TriggerType::Time;
    SystemEvent event = SystemEvent::None;
    std::u16string application;  // device path of the program to start
    std::u16string arguments;    // its command line
    SystemTime start{};          // local time; all zero for event triggers
    SystemTime end{};

    friend bool operator==(const NotificationTrigger&, const NotificationTrigger&) = default;
};

using NotificationHandle = std::uint32_t;  // never 0

// Each call opens device.db on its own, so that programs need no long-lived connection.
[[nodiscard]] std::optional<NotificationHandle> setUserNotification(const DeviceRoot& device,
                                                                    const NotificationTrigger& trigger);
[[nodiscard]] std::optional<std::vector<NotificationHandle>> getUserNotificationHandles(
    const DeviceRoot& device);
[[nodiscard]] std::optional<NotificationTrigger> getUserNotification(const DeviceRoot& device,
                                                                     NotificationHandle handle);
[[nodiscard]] bool clearUserNotification(const DeviceRoot& device, NotificationHandle handle);

}  // namespace ce
