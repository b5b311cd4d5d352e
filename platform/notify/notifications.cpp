#include "platform/notify/notifications.h"

#include "platform/notify/notification_table.h"
#include "platform/store/registry.h"
#include "platform/notify/service_channel.h"
#include "platform/base/text.h"

namespace ce {

namespace {

constexpr std::uint32_t kFailEveryTime = 0xFFFFFFFF;

// The registry of the device, whose connection also serves the notification table.
std::optional<Registry> openDevice(const DeviceRoot& device) {
    return Registry::open(DeviceDb::open(device));
}

// Whether a fault knob refuses this call; counts it down when it does.
bool knobRefuses(Registry& registry, std::u16string_view counter) {
    const auto count = registry.getDword(RegRoot::LocalMachine, kRegFaultsKey, counter);
    if (!count || *count == 0) return false;
    if (*count != kFailEveryTime) {
        (void)registry.setDword(RegRoot::LocalMachine, kRegFaultsKey, counter, *count - 1);
    }
    return true;
}

bool clearRefused(Registry& registry, const NotificationTrigger& entry) {
    const auto application = registry.getString(RegRoot::LocalMachine, kRegFaultsKey,
                                                kNotificationClearApplicationValue);
    if (application && !equalsIgnoreCase(*application, entry.application)) return false;
    return knobRefuses(registry, kNotificationClearFailuresValue);
}

bool acceptable(const NotificationTrigger& trigger) {
    if (trigger.application.empty()) return false;
    switch (trigger.type) {
        case TriggerType::Time:
            return systemTimeToFileTime(trigger.start).has_value();
        case TriggerType::Event:
            return true;
    }
    return false;
}

// A service that is not running plans from the database when it starts, so a missed wake is no
// loss.
void wakeService(const DeviceRoot& device) {
    (void)requestService(device, ServiceRequest::Wake);
}

}  // namespace

std::optional<NotificationHandle> setUserNotification(const DeviceRoot& device,
                                                      const NotificationTrigger& trigger) {
    if (!acceptable(trigger)) return std::nullopt;
    auto registry = openDevice(device);
    if (!registry) return std::nullopt;
    return setUserNotification(device, *registry, trigger);
}

std::optional<NotificationHandle> setUserNotification(const DeviceRoot& device, Registry& registry,
                                                      const NotificationTrigger& trigger) {
    if (!acceptable(trigger) || knobRefuses(registry, kNotificationSetFailuresValue)) {
        return std::nullopt;
    }
    const auto handle = insertNotification(registry.db(), trigger);
    if (handle) wakeService(device);
    return handle;
}

std::optional<std::vector<NotificationHandle>> getUserNotificationHandles(
    const DeviceRoot& device) {
    const auto db = DeviceDb::open(device);
    if (!db) return std::nullopt;
    return notificationHandles(*db);
}

std::optional<std::vector<NotificationHandle>> getUserNotificationHandles(DeviceDb& db) {
    return notificationHandles(db);
}

std::optional<NotificationTrigger> getUserNotification(const DeviceRoot& device,
                                                       NotificationHandle handle) {
    const auto db = DeviceDb::open(device);
    if (!db) return std::nullopt;
    return readNotification(*db, handle);
}

std::optional<NotificationTrigger> getUserNotification(DeviceDb& db, NotificationHandle handle) {
    return readNotification(db, handle);
}

bool clearUserNotification(const DeviceRoot& device, NotificationHandle handle) {
    auto registry = openDevice(device);
    return registry && clearUserNotification(device, *registry, handle);
}

bool clearUserNotification(const DeviceRoot& device, Registry& registry,
                           NotificationHandle handle) {
    const auto entry = readNotification(registry.db(), handle);
    if (!entry || clearRefused(registry, *entry)) return false;
    if (!deleteNotification(registry.db(), handle)) return false;
    wakeService(device);
    return true;
}

bool notifyTimeChange(const DeviceRoot& device) {
    return requestService(device, ServiceRequest::TimeChange) == ServiceAnswer::Done;
}

}  // namespace ce
