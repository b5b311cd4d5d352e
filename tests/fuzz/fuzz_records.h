// Comparing event records field by field, for the targets that read records from outside bytes.
#pragma once

#include <span>
#include <variant>

#include "core/action_table.h"
#include "core/byte_io.h"
#include "core/orv_item.h"
#include "core/record_fields.h"
#include "core/storage_item.h"
#include "core/store_format.h"

namespace orlavo::fuzz {

// Every persisted field of the schedule layer.
inline bool sameSchedule(const StorageItem& a, const StorageItem& b) {
    for (const ScheduleField& field : kScheduleFields) {
        const bool same =
            std::visit([&](auto member) { return a.*member == b.*member; }, field.member);
        if (!same) return false;
    }
    return true;
}

// Every field of the action layer, strings with their absence.
inline bool sameAction(const ORVItem& a, const ORVItem& b) {
    for (const ActionNumberField& field : kActionNumberFields) {
        if (a.*field.member != b.*field.member) return false;
    }
    for (const ActionTextField& field : kActionTextFields) {
        if (a.*field.member != b.*field.member) return false;
    }
    return true;
}

// The record as reading it back from the store gives it: the fields the file does not hold for
// its occurrence and action types come back with a new record's defaults, a field narrower in the
// file than in memory keeps only its low bytes, and an absent string of its action is written as
// an empty one.
inline ORVItem asStored(const ORVItem& record) {
    ORVItem stored;  // the defaults
    for (const ScheduleField& field : kScheduleFields) {
        if (!carries(record.occurrenceType, field.part)) continue;
        std::visit(
            [&](auto member) {
                auto value = record.*member;
                if (field.fileWidth < sizeof value) {
                    value =
                        static_cast<decltype(value)>(value & ((1ULL << 8 * field.fileWidth) - 1));
                }
                stored.*member = value;
            },
            field.member);
    }

    stored.actionType = record.actionType;
    const ActionCodeInfo& action = actionCodeInfo(record.actionType);
    for (const StoredNumber& number : action.numbers) {
        if (isStored(number, record)) stored.*number.member = record.*number.member;
    }
    for (const StoredText text : action.texts) {
        stored.*text = (record.*text).value_or(std::u16string());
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
