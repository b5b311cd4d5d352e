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

#include "platform/base/result.h"
#include "platform/base/time.h"
#include "platform/device/device.h"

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

// Each call is one short transaction of its own on the device's connection, and a set or a clear
// wakes the device service. The causes of a failure:
// - Invalid: a set of a trigger type other than Time and Event, an empty application, or a time
//   trigger whose start is not a real date;
// - NotFound: a get or clear of a handle that is not set, or a device without device.db;
// - Refused: a fault knob refused the set or clear (or every handle has been used);
// - Busy: another program held device.db past its busy timeout;
// - Io: device.db cannot be opened as a database, read or written.
Result<NotificationHandle> setUserNotification(Device& device, const NotificationTrigger& trigger);
Result<std::vector<NotificationHandle>> getUserNotificationHandles(Device& device);
Result<NotificationTrigger> getUserNotification(Device& device, NotificationHandle handle);
Status clearUserNotification(Device& device, NotificationHandle handle);

// The system's part of setting the clock: tells the device service, which starts the application
// of every time-change event trigger, and returns once they are started. NotFound when no service
// runs (nothing is started then, as on a phone that is switched off), TimedOut when it did not
// answer.
Status notifyTimeChange(Device& device);

}  // namespace ce
