// The answer of GetActiveEvents: the store's active set as copies that the caller owns, with the
// times as the event list shows them for skipped occurrences.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/engine_store.h"
#include "engine/engine_identity.h"
#include "platform/device/device.h"
#include "platform/base/time.h"

namespace orlavo {

struct ActiveEvents {
    // Copies of the schedule layer with their own action block; `nextOccurrence` holds the
    // computed time. Ascending by time, ties by uid; skipped once and next-24-hours events carry
    // none and so come last.
    std::vector<std::unique_ptr<EngineItem>> entries;
    // The size of the nearest group before skipped occurrences were applied; nullopt for an empty
    // set, whose count the export leaves untouched.
    std::optional<std::uint32_t> nearestCount;
};

// The active set seen at `now` (the current local time; the set's reference is one tick later).
// nullopt when the store is empty or unreadable, the product inactive or no event enabled.
// `device` is the identity's device.
std::optional<ActiveEvents> queryActiveEvents(const EngineIdentity& identity, ce::Device& device,
                                              ce::FileTime now);

// The entries as the export hands them out: an array of `entries.size()` pointers followed by a
// null pointer, so that the release needs no count. The array and the entries are owned by the
// caller until freeActiveEventArray.
EngineItem** releaseActiveEventArray(std::vector<std::unique_ptr<EngineItem>> entries);
void freeActiveEventArray(EngineItem** array);

}  // namespace orlavo
