// The persisted fields of the event record, once: each field's name (as scripts see it in
// orlavoctl's JSON), where the record keeps it, which part of the file holds it and its width
// there. Which action fields an action code stores is in core/action_table.h.
//
// The reader and writer of the schedule layer keep their own hand-written order, the hot path of
// every load and save; the store's tests hold that order to this table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/orv_item.h"
#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo {

// Where a schedule field is in the file.
enum class RecordPart : std::uint8_t {
    kFixed,       // fields 1 to 5, in every record
    kRunState,    // fields 6 to 9, in every record, rewritten in place by the runner
    kMonthly,     // the monthly block: monthly records only
    kWeekly,      // weekly records only
    kEveryNDays,  // every-N-days records only
    kRepeat,      // both the weekly and the every-N-days block
};

// Whether records of this occurrence type carry the part in the file.
constexpr bool carries(std::uint32_t occurrenceType, RecordPart part) {
    switch (part) {
        case RecordPart::kFixed:
        case RecordPart::kRunState:
            return true;
        case RecordPart::kMonthly:
            return occurrenceType == kMonthly;
        case RecordPart::kWeekly:
            return occurrenceType == kWeekly;
        case RecordPart::kEveryNDays:
            return occurrenceType == kEveryNDays;
        case RecordPart::kRepeat:
            return occurrenceType == kWeekly || occurrenceType == kEveryNDays;
    }
    return false;
}

using ScheduleMember = std::variant<std::uint16_t StorageItem::*, std::uint32_t StorageItem::*,
                                    std::int32_t StorageItem::*, ce::FileTime StorageItem::*>;

struct ScheduleField {
    std::string_view name;
    ScheduleMember member;  // a ce::FileTime member is a time, "none" included
    RecordPart part;
    std::uint8_t fileWidth;  // bytes in the file, which may be fewer than in memory
};

// In file order; the weekly and the every-N-days block each hold their own count and then the
// shared `startDate`.
inline constexpr ScheduleField kScheduleFields[] = {
    {"occurrenceType", &StorageItem::occurrenceType, RecordPart::kFixed, 4},
    {"eventTime", &StorageItem::eventTime, RecordPart::kFixed, 8},
    {"weekDays", &StorageItem::weekDays, RecordPart::kFixed, 1},
    {"enabled", &StorageItem::enabled, RecordPart::kFixed, 1},
    {"uid", &StorageItem::uid, RecordPart::kFixed, 4},
    {"skipNext", &StorageItem::skipNext, RecordPart::kRunState, 2},
    {"snoozeTime", &StorageItem::snoozeTime, RecordPart::kRunState, 8},
    {"snoozeSpare", &StorageItem::snoozeSpare, RecordPart::kRunState, 4},
    {"snoozeCount", &StorageItem::snoozeCount, RecordPart::kRunState, 4},
    {"months", &StorageItem::months, RecordPart::kMonthly, 4},
    {"monthlyType", &StorageItem::monthlyType, RecordPart::kMonthly, 2},
    {"monthlyDay", &StorageItem::monthlyDay, RecordPart::kMonthly, 4},
    {"weekOrdinal", &StorageItem::weekOrdinal, RecordPart::kMonthly, 4},
    {"weekDay", &StorageItem::weekDay, RecordPart::kMonthly, 4},
    {"repeatWeeks", &StorageItem::repeatWeeks, RecordPart::kWeekly, 2},
    {"repeatDays", &StorageItem::repeatDays, RecordPart::kEveryNDays, 2},
    {"startDate", &StorageItem::startDate, RecordPart::kRepeat, 8},
};

// The action layer's fields; each action code stores some of them (core/action_table.h).
struct ActionNumberField {
    std::string_view name;
    std::uint16_t ORVItem::*member;
};
struct ActionTextField {
    std::string_view name;
    std::optional<std::u16string> ORVItem::*member;  // absent is not the same as empty
};

inline constexpr ActionNumberField kActionNumberFields[] = {
    {"actionType", &ORVItem::actionType}, {"actionParam", &ORVItem::actionParam},
    {"cfReason", &ORVItem::cfReason},     {"cfNoReplyDelay", &ORVItem::cfNoReplyDelay},
    {"smsConfirm", &ORVItem::smsConfirm}, {"volumeLevels", &ORVItem::volumeLevels},
    {"volumeMode", &ORVItem::volumeMode},
};
inline constexpr ActionTextField kActionTextFields[] = {
    {"program", &ORVItem::program},
    {"parameters", &ORVItem::parameters},
    {"phone", &ORVItem::phone},
    {"smsText", &ORVItem::smsText},
};

// Calls visit(value) with the record's value of the field, as a reference to its member.
template <class Record, class Visit>
decltype(auto) visitField(const ScheduleField& field, Record& record, Visit&& visit) {
    return std::visit([&](auto member) -> decltype(auto) { return visit(record.*member); },
                      field.member);
}

}  // namespace orlavo
