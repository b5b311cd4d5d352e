// When one event occurs next as the event list shows it: unlike the active set, this honours a
// skipped next occurrence and a pending snooze. Pure functions of the record and `now`, the current
// local time (no extra tick); neither reads the clock.
#pragma once

#include "core/storage_item.h"
#include "engine/active_set.h"
#include "platform/base/time.h"

namespace orlavo {

// The event's next time seen at `now`. Never none for an event: when no rule yields a time it
// answers the later of `eventTime` and `snoozeTime`. A past once or next-24-hours event that is not
// snoozed answers its `eventTime`, skipped or not. A null record answers 0. The record is not
// changed.
ce::FileTime nextEventTime(const StorageItem* event, ce::FileTime now);

// The active set as GetActiveEvents hands it out: entries whose occurrence is skipped take the
// query's answer instead, except once and next-24-hours events, which take none and so sort last;
// then the set is sorted again. nearest and nearestCount stay as the active set computed them.
void applySkippedOccurrences(ActiveSet& set, ce::FileTime now);

}  // namespace orlavo
