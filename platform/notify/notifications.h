// The device's notification database: entries that make the device service start a program at a
// local time (time trigger) or at a system event such as a clock change (event trigger). Setting
// or clearing an entry wakes the device service so that it re-plans at once.
//
// Fault knobs for tests, DWORD and SZ values under HKEY_LOCAL_MACHINE "Platform\Faults":
// - "Notification Set Failures" = N (not 0): the next N sets fail, each counting it down;
//   0xFFFFFFFF makes every set fail until it is changed.
// - "Notification Clear Failures" = N (not 0): the next N clears fail in the same way, but only
//   for entries whose application equals "Notification Clear Application" (without regard to
//   case) when that SZ value exists; without it, clears of every entry fail.
//   A failure either knob makes leaves the database as it was.
// - "Service Claim Pause" = N milliseconds (not 0): when the device service has started the
//   program of a due time entry, it waits until that program has ended, but at most N ms, before
//   it goes on with the next due entry (and serves nothing meanwhile). Makes the order of the
//   service and the started programs fixed, so that a test sees each of them act in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/device_root.h"
#include "platform/store/registry.h"
#include "platform/base/time.h"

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

inline constexpr std::u16string_view kNotificationSetFailuresValue = u"Notification Set Failures";
inline constexpr std::u16string_view kNotificationClearFailuresValue =
    u"Notification Clear Failures";
inline constexpr std::u16string_view kNotificationClearApplicationValue =
    u"Notification Clear Application";
inline constexpr std::u16string_view kServiceClaimPauseValue = u"Service Claim Pause";

// Each call opens device.db on its own, so that programs need no long-lived connection.
// A set fails for a trigger type other than Time and Event, an empty application, or a time
// trigger whose start is not a real date; a clear fails for a handle that is not set.
[[nodiscard]] std::optional<NotificationHandle> setUserNotification(
    const DeviceRoot& device, const NotificationTrigger& trigger);
[[nodiscard]] std::optional<std::vector<NotificationHandle>> getUserNotificationHandles(
    const DeviceRoot& device);
[[nodiscard]] std::optional<NotificationTrigger> getUserNotification(const DeviceRoot& device,
                                                                     NotificationHandle handle);
[[nodiscard]] bool clearUserNotification(const DeviceRoot& device, NotificationHandle handle);

// The same calls on a connection the caller keeps open (the registry of `device`, whose
// connection also holds the notification table), for a caller that makes many calls in a row as
// the engine's recalculation does: opening device.db costs a schema check per call, and the close
// of a process's last connection checkpoints the database with its file syncs. Each call still
// commits on its own and wakes the device service.
[[nodiscard]] std::optional<NotificationHandle> setUserNotification(
    const DeviceRoot& device, Registry& registry, const NotificationTrigger& trigger);
[[nodiscard]] std::optional<std::vector<NotificationHandle>> getUserNotificationHandles(
    DeviceDb& db);
[[nodiscard]] std::optional<NotificationTrigger> getUserNotification(DeviceDb& db,
                                                                     NotificationHandle handle);
[[nodiscard]] bool clearUserNotification(const DeviceRoot& device, Registry& registry,
                                         NotificationHandle handle);

// The system's part of setting the clock: tells the device service, which starts the application
// of every time-change event trigger, and returns once they are started. False when no service
// runs (nothing is started then, as on a phone that is switched off).
[[nodiscard]] bool notifyTimeChange(const DeviceRoot& device);

}  // namespace ce
