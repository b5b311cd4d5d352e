// One recalculation: replaces the engine's armed state in the notification database with the
// triggers for the store's nearest occurrences, then tells a listening editor. Runs on the
// engine's worker thread alone, while it holds the calculation mutex.
#pragma once

#include "engine/engine_identity.h"
#include "platform/device/device.h"

namespace orlavo {

// Old temporary files of the library folder that the recalculation removes.
inline constexpr std::u16string_view kTemporaryFilePattern = u"qle*.tmp";

// Afterwards the database holds, for this runner, either nothing (no enabled event with a future
// occurrence, or the product inactive) or one time trigger per share of the identifiers of each
// group due within a minute of the nearest, plus one time-change trigger; time triggers already
// due when it started stay for the device service. The change event is set in every case.
// `device` is the identity's device, which the worker keeps from one recalculation to the next;
// when its device.db cannot be opened nothing can be cleared or armed, and only the temporary
// files and the change event are seen to.
void recalculate(const EngineIdentity& identity, ce::Device& device);

}  // namespace orlavo
