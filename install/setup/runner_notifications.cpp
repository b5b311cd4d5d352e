/*
 * Walks every notification handle and matches each readable record by a case-insensitive substring
 * of its application path. Each match gets at most two clear attempts, and the first match that
 * fails both ends the walk with false.
 */
#include "install/setup/runner_notifications.h"

#include "platform/notify/notifications.h"
#include "platform/base/text.h"

namespace orlavo::setup {

bool clearRunnerNotifications(ce::Device& device, std::u16string_view runnerPath) {
    const std::u16string runner = ce::toUpper(runnerPath);
    // A database that cannot be read has nothing to clear that we could reach.
    const auto handles = ce::getUserNotificationHandles(device);
    if (!handles) return true;
    for (const ce::NotificationHandle handle : *handles) {
        const auto record = ce::getUserNotification(device, handle);
        if (!record || ce::toUpper(record->application).find(runner) == std::u16string::npos) {
            continue;
        }
        // Once a match fails both attempts, later matches are left uncleared.
        if (!ce::clearUserNotification(device, handle) &&
            !ce::clearUserNotification(device, handle)) {
            return false;
        }
    }
    return true;
}

}  // namespace orlavo::setup
