/*
 * Loads the engine store under its lock and passes the events on only when scheduling them could
 * arm something. activeSetOf turns the loaded events into the pointer span that computeActiveSet
 * takes.
 */
#include "engine/engine_events.h"

#include <algorithm>

#include "core/locked_engine_store.h"
#include "engine/active_value.h"

namespace orlavo {

std::optional<std::vector<EngineItem>> loadSchedulableEvents(const EngineIdentity& identity,
                                                             ce::Device& device) {
    // A store that cannot be read is an empty one to the engine.
    auto loaded = loadEngineStoreLocked(identity.store());
    if (!loaded) return std::nullopt;
    std::vector<EngineItem> events = std::move(loaded->events);
    // Through short-circuiting, the Active value is read only for a non-empty store, and the
    // enabled scan runs only when the product is active.
    if (events.empty() || !readActiveValue(device, identity.activeValuePath()) ||
        std::none_of(events.begin(), events.end(),
                     [](const EngineItem& event) { return event.enabled != 0; })) {
        return std::nullopt;
    }
    return events;
}

ActiveSet activeSetOf(const std::vector<EngineItem>& events, ce::FileTime reference) {
    std::vector<const StorageItem*> records;
    records.reserve(events.size());
    for (const EngineItem& event : events) records.push_back(&event);
    return computeActiveSet(records, reference);
}

}  // namespace orlavo
