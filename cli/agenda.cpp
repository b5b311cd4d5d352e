#include "cli/agenda.h"

#include <algorithm>

#include "cli/event_rows.h"
#include "engine/following_occurrences.h"
#include "engine/next_event_query.h"
#include "engine/occurrence_rules.h"

namespace orlavo::cli {

namespace {

// The rules give at most one occurrence a day, a pending repetition one more: enough times to
// pass the end of any window of `days` days.
std::size_t timesToAsk(ce::FileTime from, ce::FileTime until) {
    return static_cast<std::size_t>((until - from) / ce::kTicksPerDay) + 3;
}

}  // namespace

std::vector<AgendaEntry> eventAgenda(const ORVItem& event, ce::FileTime from, ce::FileTime until) {
    std::vector<AgendaEntry> entries;
    if (event.enabled == 0 || until <= from) return entries;
    // The engine answers the stored time for a rule without a date ahead; it is no occurrence.
    if (ruleHasNoOccurrence(event, from)) return entries;
    const auto inWindow = [&](ce::FileTime time) { return time >= from && time < until; };

    if (isSingleOccurrence(event.occurrenceType) && event.skipNext != 0 && event.snoozeCount == 0) {
        // The engine keeps a skipped single event at its time; the runner passes it over then.
        if (inWindow(event.eventTime)) entries.push_back({event.eventTime, &event, true});
        return entries;
    }
    // The times as the event list and `next --count` give them, a skipped occurrence left out.
    const std::vector<ce::FileTime> times =
        followingOccurrences(event, from, timesToAsk(from, until));
    if (event.skipNext != 0 && !times.empty()) {
        // The skip passes over exactly one occurrence: the first the record gives without it,
        // when that is not the first it gives with it (a skip can find nothing to pass over).
        StorageItem unskipped = event;
        unskipped.skipNext = 0;
        const ce::FileTime passed = nextEventTime(&unskipped, from);
        if (passed != times.front() && inWindow(passed)) {
            entries.push_back({passed, &event, true});
        }
    }
    for (const ce::FileTime time : times) {
        if (inWindow(time)) entries.push_back({time, &event, false});
    }
    return entries;
}

std::vector<AgendaEntry> agendaEntries(const ORVList& list, ce::FileTime from, ce::FileTime until,
                                       std::optional<std::uint32_t> uid) {
    std::vector<AgendaEntry> entries;
    for (const ORVItem& event : list) {
        if (uid && event.uid != *uid) continue;
        auto own = eventAgenda(event, from, until);
        entries.insert(entries.end(), own.begin(), own.end());
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AgendaEntry& a, const AgendaEntry& b) {
                         if (a.time != b.time) return a.time < b.time;
                         return a.event->uid < b.event->uid;
                     });
    return entries;
}

}  // namespace orlavo::cli
