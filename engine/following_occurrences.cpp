#include "engine/following_occurrences.h"

#include "engine/next_event_query.h"
#include "engine/occurrence_rules.h"

namespace orlavo {

std::vector<ce::FileTime> followingOccurrences(const StorageItem& event, ce::FileTime now,
                                               std::size_t count) {
    std::vector<ce::FileTime> times;
    if (count == 0) {
        return times;
    }
    // A count from a command line may be absurd; what is reserved stays small, the list grows.
    times.reserve(count < 64 ? count : 64);
    times.push_back(nextEventTime(&event, now));
    while (times.size() < count) {
        const ce::FileTime previous = times.back();
        if (previous >= ce::kNoTime) {
            break;
        }
        const ce::FileTime next = occurrenceCandidate(event, previous + 1);
        // Single events answer their own time again; only a later time is a further occurrence.
        if (next == ce::kNoTime || next <= previous) {
            break;
        }
        times.push_back(next);
    }
    return times;
}

}  // namespace orlavo
