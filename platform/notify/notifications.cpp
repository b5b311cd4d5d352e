/*
 * Implements the notification API on the notification table: each call opens the device's
 * database, checks the trigger and the fault knobs, then runs one table operation. A set or clear
 * that succeeds wakes the device service over its socket so it plans again. notifyTimeChange
 * touches no table: it sends the service a time-change request and turns the answer into a status.
 */
#include "platform/notify/notifications.h"

#include "platform/base/text.h"
#include "platform/notify/notification_table.h"
#include "platform/notify/service_channel.h"

namespace ce {

namespace {

// Whether the clear fault knob refuses clearing this entry: only entries of the application the
// knob names, when it names one.
bool clearRefused(Device& device, const NotificationTrigger& entry) {
    // When the application knob exists and names another application, the clear goes ahead and
    // faultRefuses is not even asked.
    const auto application = device.faultText(kNotificationClearApplicationValue);
    if (application && !equalsIgnoreCase(*application, entry.application)) return false;
    return device.faultRefuses(kNotificationClearFailuresValue);
}

Status acceptable(const NotificationTrigger& trigger) {
    if (trigger.application.empty()) {
        return Error::of(Errc::Invalid, "notification", "it names no application");
    }
    switch (trigger.type) {
        case TriggerType::Time:
            // Only a time trigger's start must convert to a file time; an event trigger's start is
            // not looked at, so its all-zero value passes.
            if (!systemTimeToFileTime(trigger.start)) {
                return Error::of(Errc::Invalid, "notification", "its start is no real date");
            }
            return {};
        case TriggerType::Event:
            return {};
    }
    // Reached only for a value outside the enum, e.g. 3 cast to TriggerType, which the message
    // shows as "unknown trigger type 3".
    return Error::of(Errc::Invalid, "notification",
                     "unknown trigger type " +
                         std::to_string(static_cast<std::uint32_t>(trigger.type)));
}

Error refusedByKnob(std::u16string_view knob) {
    return Error::of(Errc::Refused, "notification", "refused by the fault knob " + toUtf8(knob));
}

// A service that is not running plans from the database when it starts, so a missed wake is no
// loss.
void wakeService(Device& device) {
    (void)requestService(device.root(), ServiceRequest::Wake);
}

}  // namespace

Result<NotificationHandle> setUserNotification(Device& device, const NotificationTrigger& trigger) {
    if (Status valid = acceptable(trigger); !valid) return valid.error();
    auto db = device.db();
    if (!db) return db.error();
    // The knob is asked after the database opened, so a missing device.db reports its own error
    // instead of Refused, and a refused set inserts nothing.
    if (device.faultRefuses(kNotificationSetFailuresValue)) {
        return refusedByKnob(kNotificationSetFailuresValue);
    }
    auto handle = insertNotification(**db, trigger);
    // Only a stored entry wakes the service, and the result of the wake is ignored.
    if (handle) wakeService(device);
    return handle;
}

Result<std::vector<NotificationHandle>> getUserNotificationHandles(Device& device) {
    auto db = device.db();
    if (!db) return db.error();
    return notificationHandles(**db);
}

Result<NotificationTrigger> getUserNotification(Device& device, NotificationHandle handle) {
    auto db = device.db();
    if (!db) return db.error();
    return readNotification(**db, handle);
}

Status clearUserNotification(Device& device, NotificationHandle handle) {
    auto db = device.db();
    if (!db) return db.error();
    // The entry is read first so the clear knob can match its application; a handle that is not
    // set fails here with readNotification's error before any knob is asked.
    auto entry = readNotification(**db, handle);
    if (!entry) return entry.error();
    if (clearRefused(device, *entry)) return refusedByKnob(kNotificationClearFailuresValue);
    if (Status deleted = deleteNotification(**db, handle); !deleted) return deleted;
    wakeService(device);
    return {};
}

Status notifyTimeChange(Device& device) {
    // Blocks up to requestService's default timeout for the service's answer.
    switch (requestService(device.root(), ServiceRequest::TimeChange)) {
        case ServiceAnswer::Done:
            return {};
        case ServiceAnswer::NoService:
            return Error::of(Errc::NotFound, "the device service", "it does not run");
        case ServiceAnswer::Failed:
            // Failed covers both a missing answer and an error answer; both are reported as
            // TimedOut.
            break;
    }
    return Error::of(Errc::TimedOut, "the device service", "it did not answer");
}

}  // namespace ce
