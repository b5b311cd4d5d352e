// Comparing event records field by field, for the targets that read records from outside bytes.
#pragma once

#include <span>

#include "core/byte_io.h"
#include "core/orv_item.h"
#include "core/storage_item.h"
#include "core/store_format.h"

namespace orlavo::fuzz {

// Every persisted field of the schedule layer.
inline bool sameSchedule(const StorageItem& a, const StorageItem& b) {
    return a.occurrenceType == b.occurrenceType && a.eventTime == b.eventTime &&
           a.weekDays == b.weekDays && a.enabled == b.enabled && a.uid == b.uid &&
           a.skipNext == b.skipNext && a.snoozeTime == b.snoozeTime &&
           a.snoozeSpare == b.snoozeSpare && a.snoozeCount == b.snoozeCount &&
           a.months == b.months && a.monthlyType == b.monthlyType && a.monthlyDay == b.monthlyDay &&
           a.weekOrdinal == b.weekOrdinal && a.weekDay == b.weekDay &&
           a.repeatWeeks == b.repeatWeeks && a.repeatDays == b.repeatDays &&
           a.startDate == b.startDate;
}

// Every field of the action layer, strings with their absence.
inline bool sameAction(const ORVItem& a, const ORVItem& b) {
    return a.actionType == b.actionType && a.actionParam == b.actionParam &&
           a.cfReason == b.cfReason && a.cfNoReplyDelay == b.cfNoReplyDelay &&
           a.smsConfirm == b.smsConfirm && a.volumeLevels == b.volumeLevels &&
           a.volumeMode == b.volumeMode && a.program == b.program && a.parameters == b.parameters &&
           a.phone == b.phone && a.smsText == b.smsText;
}

// Both layers when both records have them.
inline bool sameRecord(const StorageItem& a, const StorageItem& b) {
    if (!sameSchedule(a, b)) return false;
    const auto* actionA = dynamic_cast<const ORVItem*>(&a);
    const auto* actionB = dynamic_cast<const ORVItem*>(&b);
    if ((actionA == nullptr) != (actionB == nullptr)) return false;
    return actionA == nullptr || sameAction(*actionA, *actionB);
}

// Whether the 18 bytes at the record's run-state offset in `bytes` hold its run state: the runner's
// write-back overwrites exactly those.
inline bool runStateMatches(const StorageItem& record, std::span<const std::uint8_t> bytes) {
    if (record.runStateOffset > bytes.size() ||
        bytes.size() - record.runStateOffset < kRunStateSize) {
        return false;
    }
    MemoryReader in(bytes.subspan(record.runStateOffset, kRunStateSize));
    StorageItem stored;
    return in.readLe(stored.skipNext) && in.readLe(stored.snoozeTime) &&
           in.readLe(stored.snoozeSpare) && in.readLe(stored.snoozeCount) &&
           stored.skipNext == record.skipNext && stored.snoozeTime == record.snoozeTime &&
           stored.snoozeSpare == record.snoozeSpare && stored.snoozeCount == record.snoozeCount;
}

}  // namespace orlavo::fuzz
