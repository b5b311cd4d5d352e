// The engine's entries in the device's notification database: the time triggers that start the
// runner at the nearest occurrence, and the time-change trigger that starts it at every clock
// change. Handles are not kept; the entries are found again by the runner path they name.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/base/time.h"
#include "platform/device/device.h"
#include "platform/notify/notifications.h"

namespace orlavo {

inline constexpr int kTriggerAttempts = 10;
inline constexpr std::chrono::milliseconds kTriggerRetryPause{100};

// Whether a recalculation that arms from the reference R leaves this entry of the runner in place:
// a time trigger for an occurrence at or before R (the time of its "/T=" argument, else its start).
// Such an entry is due, and the device service that has not claimed it yet will start it; clearing
// it would lose its events, since the active set from R holds only occurrences after R. For the
// same reason keeping it never arms an occurrence twice.
bool keptAcrossRecalculation(const ce::NotificationTrigger& trigger, ce::FileTime reference);

// Deletes every notification whose application path contains the runner path, except those
// keptAcrossRecalculation() with `reference`. Entries that cannot be read or deleted stay; a
// left-over time trigger only starts the runner once more.
void clearRunnerNotifications(ce::Device& device, std::u16string_view runnerPath,
                              ce::FileTime reference);

// Starts the runner with `arguments` at the local time `time`.
ce::NotificationTrigger runnerTimeTrigger(std::u16string_view runnerPath, ce::FileTime time,
                                          std::u16string_view arguments);
// Starts the runner without arguments whenever the system time changes.
ce::NotificationTrigger runnerTimeChangeTrigger(std::u16string_view runnerPath);

// Sets the trigger, trying up to kTriggerAttempts times with kTriggerRetryPause after each failed
// attempt; false when every attempt failed.
[[nodiscard]] bool setTriggerWithRetry(ce::Device& device, const ce::NotificationTrigger& trigger);

}  // namespace orlavo
