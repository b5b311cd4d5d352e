/*
 * Finds, builds and stores the runner's entries in the notification database.
 * clearRunnerNotifications reads every handle's record and deletes those naming the runner path,
 * unless keptAcrossRecalculation finds a time trigger due at or before the reference. The two
 * trigger builders fill in either a time start or the time-change event, and setTriggerWithRetry
 * stores one, pausing between failed attempts.
 */
#include "engine/notification_arming.h"

#include <thread>

#include "engine/trigger_arguments.h"

namespace orlavo {

bool keptAcrossRecalculation(const ce::NotificationTrigger& trigger, ce::FileTime reference) {
    if (trigger.type != ce::TriggerType::Time) return false;
    // The start keeps milliseconds only; the argument holds the occurrence to the tick.
    const auto time = triggerArgumentsTime(trigger.arguments);
    // The argument's tick-exact time wins; only without it is the millisecond start converted, and
    // a start that does not convert leaves `at` empty, so the entry is cleared.
    const auto at = time ? time : ce::systemTimeToFileTime(trigger.start);
    return at && *at <= reference;
}

void clearRunnerNotifications(ce::Device& device, std::u16string_view runnerPath,
                              ce::FileTime reference) {
    const auto handles = ce::getUserNotificationHandles(device);
    if (!handles) return;
    for (const ce::NotificationHandle handle : *handles) {
        const auto record = ce::getUserNotification(device, handle);
        // A substring match: any application path containing the runner path counts as the
        // runner's.
        if (!record || record->application.find(runnerPath) == std::u16string::npos) continue;
        if (keptAcrossRecalculation(*record, reference)) continue;
        (void)ce::clearUserNotification(device, handle);
    }
}

ce::NotificationTrigger runnerTimeTrigger(std::u16string_view runnerPath, ce::FileTime time,
                                          std::u16string_view arguments) {
    ce::NotificationTrigger trigger;
    trigger.type = ce::TriggerType::Time;
    trigger.event = ce::SystemEvent::None;
    trigger.application = std::u16string(runnerPath);
    trigger.arguments = std::u16string(arguments);
    trigger.start = ce::fileTimeToSystemTime(time);
    return trigger;
}

ce::NotificationTrigger runnerTimeChangeTrigger(std::u16string_view runnerPath) {
    ce::NotificationTrigger trigger;
    trigger.type = ce::TriggerType::Event;
    trigger.event = ce::SystemEvent::TimeChange;
    trigger.application = std::u16string(runnerPath);
    return trigger;
}

bool setTriggerWithRetry(ce::Device& device, const ce::NotificationTrigger& trigger) {
    for (int attempt = 1; attempt <= kTriggerAttempts; ++attempt) {
        if (ce::setUserNotification(device, trigger)) return true;
        // No pause follows the last attempt: ten attempts mean at most nine 100 ms pauses.
        if (attempt < kTriggerAttempts) std::this_thread::sleep_for(kTriggerRetryPause);
    }
    return false;
}

}  // namespace orlavo
