#include "engine/next_event_query.h"

#include <algorithm>
#include <limits>

#include "engine/occurrence_rules.h"

namespace orlavo {

namespace {

// Ten ticks past a time: the reference just after a consumed repetition or a skipped occurrence.
constexpr ce::FileTime kStepPast = 10;

ce::FileTime stepPast(ce::FileTime t) {
    constexpr ce::FileTime kMax = std::numeric_limits<ce::FileTime>::max();
    return t > kMax - kStepPast ? kMax : t + kStepPast;
}

}  // namespace

ce::FileTime nextEventTime(const StorageItem* event, ce::FileTime now) {
    if (event == nullptr) {
        return 0;
    }
    const StorageItem& e = *event;
    // The steps below change only these two fields of their working copy of the record.
    bool skipNext = e.skipNext != 0;
    ce::FileTime snoozeTime = e.snoozeTime;

    ce::FileTime reference = now;
    ce::FileTime result = ce::kNoTime;
    for (;;) {
        // A skip while a snoozed repetition is still pending dismisses that repetition, not the
        // rule's next occurrence.
        if (skipNext && snoozeTime > reference && snoozeTime < result) {
            snoozeTime = 0;
            skipNext = false;
            reference = stepPast(reference);
        }

        if (isSingleOccurrence(e.occurrenceType)) {
            // A past single event keeps showing its own time, unless it is snoozed.
            result = e.snoozeCount == 0 || e.eventTime > reference ? e.eventTime : ce::kNoTime;
        } else {
            result = occurrenceCandidate(e, reference);
        }

        if (!(skipNext && e.snoozeCount == 0)) {
            break;
        }
        // The occurrence just found is the skipped one: look again from just after it.
        skipNext = false;
        reference = stepPast(result);
        result = ce::kNoTime;
    }

    // A snoozed event that was not skipped rings again at its snooze time when that comes first.
    if (e.snoozeCount != 0 && e.skipNext == 0 && e.snoozeTime < result && e.snoozeTime > now) {
        result = e.snoozeTime;
    }

    // An existing event always has a time to show; a repetition the skip consumed no longer counts.
    if (result == ce::kNoTime) {
        return std::max(e.eventTime, snoozeTime);
    }
    return result;
}

void applySkippedOccurrences(ActiveSet& set, ce::FileTime now) {
    for (ActiveEntry& entry : set.entries) {
        if (entry.item->skipNext == 0) {
            continue;
        }
        // A skipped single event has nothing left to fire.
        entry.next = isSingleOccurrence(entry.item->occurrenceType)
                         ? ce::kNoTime
                         : nextEventTime(entry.item, now);
    }
    sortActiveEntries(set.entries);
}

}  // namespace orlavo
