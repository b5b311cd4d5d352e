// The notification database's table in device.db, for the notification API (notifications.h) and
// the device service that fires the entries. Each function is one short transaction of its own.
//
// Invariants:
// - Handles come from AUTOINCREMENT: never 0, never handed out twice, in the order of setting.
//   A handle above 32 bits is never stored (the set fails instead).
// - `start` and `end_time` keep the caller's 16 calendar bytes exactly; `due` is the start as a
//   file time for time triggers and NULL for event triggers, so the service finds the next entry
//   through the index alone.
// - The service takes due entries by deleting them (claimDueNotifications); an entry that somebody
//   cleared a moment earlier is therefore never started.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/result.h"
#include "platform/store/device_db.h"
#include "platform/notify/notifications.h"
#include "platform/base/time.h"

namespace ce {

[[nodiscard]] bool ensureNotificationSchema(DeviceDb& db);

struct StoredNotification {
    NotificationHandle handle = 0;
    NotificationTrigger trigger;
};

// A time trigger needs a start that is a real date; the caller has checked it. Failures are Busy
// (another writer held device.db past its busy timeout) or Io, and NotFound for a handle that is
// not set.
Result<NotificationHandle> insertNotification(DeviceDb& db, const NotificationTrigger& trigger);
Result<NotificationTrigger> readNotification(DeviceDb& db, NotificationHandle handle);
Result<std::vector<NotificationHandle>> notificationHandles(DeviceDb& db);
Status deleteNotification(DeviceDb& db, NotificationHandle handle);
// Every entry in handle order.
std::optional<std::vector<StoredNotification>> allNotifications(DeviceDb& db);

// The earliest start of a time trigger; kNoTime when there is none.
std::optional<FileTime> nextDueTime(DeviceDb& db);
// Takes (deletes) every time trigger whose start is at or before `now` in one transaction, into
// `claimed` in the order of start, then handle; empty when none is due. All of them at once: a
// program started for one of them may change the database before the next would be taken. False
// (and nothing taken) when the database cannot be read or written.
[[nodiscard]] bool claimDueNotifications(DeviceDb& db, FileTime now,
                                         std::vector<StoredNotification>& claimed);
// The event triggers of one system event, in handle order.
std::optional<std::vector<StoredNotification>> eventNotifications(DeviceDb& db, SystemEvent event);

}  // namespace ce
