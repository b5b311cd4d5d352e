/*
 * Builds GetActiveEvents' answer: the active set one tick past now, passed through
 * applySkippedOccurrences. Each entry is copied into an owned EngineItem stamped with its computed
 * time. The copies are then flattened into a null-terminated array.
 */
#include "engine/active_events.h"

#include "engine/engine_events.h"
#include "engine/next_event_query.h"

namespace orlavo {

std::optional<ActiveEvents> queryActiveEvents(const EngineIdentity& identity, ce::Device& device,
                                              ce::FileTime now) {
    const auto events = loadSchedulableEvents(identity, device);
    if (!events) return std::nullopt;

    ActiveSet set = activeSetOf(*events, now + 1);
    applySkippedOccurrences(set, now);

    ActiveEvents answer;
    if (!set.entries.empty()) answer.nearestCount = set.nearestCount;
    answer.entries.reserve(set.entries.size());
    // Copies are needed because the set's entries point into `events`, which is destroyed when
    // this function returns.
    for (const ActiveEntry& entry : set.entries) {
        auto copy = std::make_unique<EngineItem>(static_cast<const EngineItem&>(*entry.item));
        copy->nextOccurrence = entry.next;
        answer.entries.push_back(std::move(copy));
    }
    return answer;
}

EngineItem** releaseActiveEventArray(std::vector<std::unique_ptr<EngineItem>> entries) {
    auto array = std::make_unique<EngineItem*[]>(entries.size() + 1);
    for (std::size_t i = 0; i < entries.size(); ++i) array[i] = entries[i].release();
    array[entries.size()] = nullptr;
    return array.release();
}

void freeActiveEventArray(EngineItem** array) {
    if (array == nullptr) return;
    // `owned` is declared first so it is destroyed last. By then the loop has deleted each item up
    // to the null terminator.
    const std::unique_ptr<EngineItem*[]> owned(array);
    for (EngineItem** entry = array; *entry != nullptr; ++entry) {
        const std::unique_ptr<EngineItem> item(*entry);
    }
}

}  // namespace orlavo
