// The occurrence rules: when an event occurs next, seen from a reference time R. Every function
// here is a pure function of the event's schedule fields and R; none reads the clock.
//
// All rules work on day counts since 1601-01-01 (a Monday) and the event's time of day, so each
// does a bounded amount of work: O(1) for every N days and weekly, one pass over the coming months
// (thirteen at most, seven weekday steps each) for monthly, at most a dozen years for yearly. A
// date that does not exist in the calendar (31 April, 29 February of a common year) is never a
// candidate and is never moved to another day. A candidate that would lie at or beyond ce::kNoTime
// is none.
#pragma once

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo {

// C(E, R), the candidate of the event's own rule:
// - once and next 24 hours: `eventTime`, whether or not it is after R (the caller decides);
// - every N days: the first occurrence at or after R;
// - weekly, monthly, yearly: the first occurrence after R;
// - an unassigned occurrence code: none.
ce::FileTime occurrenceCandidate(const StorageItem& event, ce::FileTime reference);

// The first occurrence strictly after R for every recurring rule. It differs from
// occurrenceCandidate only for every N days, whose candidate may equal R; a set that keeps only
// times after R would otherwise lose such an event until the next recalculation.
ce::FileTime occurrenceAfter(const StorageItem& event, ce::FileTime reference);

// True for the codes whose candidate is `eventTime` itself (once, next 24 hours).
constexpr bool isSingleOccurrence(std::uint32_t occurrenceType) {
    return occurrenceType == kOnce || occurrenceType == kNext24Hours;
}

}  // namespace orlavo
