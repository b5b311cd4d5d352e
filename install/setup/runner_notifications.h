// Clearing a product's pending notifications before it is removed, so the device never starts a
// runner that is no longer there.
#pragma once

#include <string_view>

#include "platform/device/device.h"

namespace orlavo::setup {

// Deletes every notification whose application path, without regard to case, contains the runner
// path (the engine's time and clock-change triggers, and the boot check's start), trying each a
// second time when the first deletion fails. Records that cannot be read are passed over. False
// when some notification of the runner could be deleted in neither attempt.
[[nodiscard]] bool clearRunnerNotifications(ce::Device& device, std::u16string_view runnerPath);

}  // namespace orlavo::setup
