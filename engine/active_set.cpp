/*
 * Computes the active set in one pass over the records. The entries are then sorted, and the
 * leading run of equal times gives nearest and its count.
 */
#include "engine/active_set.h"

#include <algorithm>

#include "engine/occurrence_rules.h"

namespace orlavo {

// Example with R = 100. Snooze 90 keeps the candidate. Candidate 80 with snooze 150 gives 150.
// Candidate 200 with snooze 150 gives 150.
ce::FileTime mergeSnooze(ce::FileTime candidate, ce::FileTime snoozeTime, ce::FileTime reference) {
    if (snoozeTime <= reference) {
        return candidate;
    }
    if (candidate == ce::kNoTime || candidate <= reference) {
        return snoozeTime;
    }
    return std::min(candidate, snoozeTime);
}

void sortActiveEntries(std::vector<ActiveEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const ActiveEntry& a, const ActiveEntry& b) {
        return a.next != b.next ? a.next < b.next : a.uid < b.uid;
    });
}

ActiveSet computeActiveSet(std::span<const StorageItem* const> events, ce::FileTime reference) {
    ActiveSet set;
    set.entries.reserve(events.size());
    for (const StorageItem* event : events) {
        if (event == nullptr || event->enabled == 0) {
            continue;
        }
        const ce::FileTime next =
            mergeSnooze(occurrenceAfter(*event, reference), event->snoozeTime, reference);
        // kNoTime and any time at or before R are dropped here, so every kept entry has a real
        // time after R.
        if (next > reference && next < ce::kNoTime) {
            set.entries.push_back({event, next, event->uid});
        }
    }
    sortActiveEntries(set.entries);

    if (!set.entries.empty()) {
        set.nearest = set.entries.front().next;
        // Sorting makes the nearest group a prefix, so the first differing time ends it. For
        // example, times 5, 5, 9 give a count of 2.
        const auto firstLater =
            std::find_if(set.entries.begin(), set.entries.end(),
                         [&](const ActiveEntry& e) { return e.next != set.nearest; });
        set.nearestCount = static_cast<std::uint32_t>(firstLater - set.entries.begin());
    }
    return set;
}

}  // namespace orlavo
