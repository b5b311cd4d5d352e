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

// The record as reading it back from the store gives it: the fields the file does not hold for
// its occurrence and action types come back with a new record's defaults, and an absent string of
// its action is written as an empty one.
inline ORVItem asStored(const ORVItem& record) {
    ORVItem stored;  // the defaults
    stored.occurrenceType = record.occurrenceType;
    stored.eventTime = record.eventTime;
    stored.weekDays = record.weekDays & 0xFF;
    stored.enabled = record.enabled & 0xFF;
    stored.uid = record.uid;
    stored.skipNext = record.skipNext;
    stored.snoozeTime = record.snoozeTime;
    stored.snoozeSpare = record.snoozeSpare;
    stored.snoozeCount = record.snoozeCount;
    if (record.hasMonthlyBlock()) {
        stored.months = record.months;
        stored.monthlyType = record.monthlyType;
        stored.monthlyDay = record.monthlyDay;
        stored.weekOrdinal = record.weekOrdinal;
        stored.weekDay = record.weekDay;
    }
    if (record.occurrenceType == kWeekly) stored.repeatWeeks = record.repeatWeeks;
    if (record.occurrenceType == kEveryNDays) stored.repeatDays = record.repeatDays;
    stored.startDate = record.hasRepeatBlock() ? record.startDate : 0;

    const auto text = [](const std::optional<std::u16string>& value) {
        return std::optional<std::u16string>(value.value_or(std::u16string()));
    };
    stored.actionType = record.actionType;
    switch (record.actionType) {
        case CALL_FORWARD:
            stored.actionParam = record.actionParam;
            stored.cfReason = record.cfReason;
            if (record.cfReason == kForwardNoReply) stored.cfNoReplyDelay = record.cfNoReplyDelay;
            stored.phone = text(record.phone);
            break;
        case SEND_SMS:
            stored.smsConfirm = record.smsConfirm;
            stored.phone = text(record.phone);
            stored.smsText = text(record.smsText);
            break;
        case FLIGHT_MODE:
        case SWITCH_BT:
        case SWITCH_WIFI:
            stored.actionParam = record.actionParam;
            break;
        case RUN_PROGRAM:
            stored.program = text(record.program);
            stored.parameters = text(record.parameters);
            break;
        case SWITCH_VOLUME:
            stored.volumeMode = record.volumeMode;
            stored.volumeLevels = record.volumeLevels;
            break;
        default:
            break;
    }
    return stored;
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
