#include "install/setup/runner_notifications.h"

#include "platform/notify/notifications.h"
#include "platform/base/text.h"

namespace orlavo::setup {

bool clearRunnerNotifications(const ce::DeviceRoot& root, std::u16string_view runnerPath) {
    const std::u16string runner = ce::toUpper(runnerPath);
    // A database that cannot be read has nothing to clear that we could reach.
    const auto handles = ce::getUserNotificationHandles(root);
    if (!handles) return true;
    for (const ce::NotificationHandle handle : *handles) {
        const auto record = ce::getUserNotification(root, handle);
        if (!record || ce::toUpper(record->application).find(runner) == std::u16string::npos) {
            continue;
        }
        if (!ce::clearUserNotification(root, handle) && !ce::clearUserNotification(root, handle)) {
            return false;
        }
    }
    return true;
}

}  // namespace orlavo::setup
