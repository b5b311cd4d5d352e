// The events the engine works on: the store read under its file mutex, and only when there is
// something to schedule.
#pragma once

#include <optional>
#include <vector>

#include "core/engine_store.h"
#include "engine/active_set.h"
#include "engine/engine_identity.h"
#include "platform/device/device.h"

namespace orlavo {

// The store's events; nullopt when the store is empty or cannot be read, when the active value
// (read through `device`, the identity's device) reads 0, or when no event is enabled.
// Recalculation and GetActiveEvents both stop there.
std::optional<std::vector<EngineItem>> loadSchedulableEvents(const EngineIdentity& identity,
                                                             ce::Device& device);

// The active set over the events with reference R; its entries point into `events`.
ActiveSet activeSetOf(const std::vector<EngineItem>& events, ce::FileTime reference);

}  // namespace orlavo
