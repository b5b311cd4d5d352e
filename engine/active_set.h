// The active set: every enabled event's next occurrence after a reference time, in firing order.
// Notification arming takes its nearest group; GetActiveEvents hands it out.
//
// Entries point into the caller's records and stay valid as long as those records do. The set is
// a pure function of the records and R; it reads no clock and changes no record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo {

struct ActiveEntry {
    const StorageItem* item = nullptr;
    ce::FileTime next = ce::kNoTime;
    std::uint32_t uid = 0;  // the item's uid, kept beside the time so that sorting stays local
};

struct ActiveSet {
    std::vector<ActiveEntry> entries;  // ascending by (next, uid)
    ce::FileTime nearest = ce::kNoTime;
    // Entries that share the nearest time. An empty set leaves it untouched at 0, so a caller that
    // hands counts out writes nothing in that case.
    std::uint32_t nearestCount = 0;
};

// A pending snoozed repetition after R replaces a candidate that is none or not after R, and
// otherwise wins when it comes first.
ce::FileTime mergeSnooze(ce::FileTime candidate, ce::FileTime snoozeTime, ce::FileTime reference);

// Orders entries by time, ties by uid.
void sortActiveEntries(std::vector<ActiveEntry>& entries);

// The active set over the records in store order with reference R (the current local time plus
// one tick): enabled records only, each with its rule's first occurrence after R merged with its
// snooze, kept when that is after R. Null pointers are passed over. skipNext plays no part: a
// skipped occurrence is still armed and the runner passes it over. Makes exactly one allocation,
// sized to the input.
ActiveSet computeActiveSet(std::span<const StorageItem* const> events, ce::FileTime reference);

}  // namespace orlavo
