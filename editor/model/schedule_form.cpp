/*
 * Holds the schedule page's control state as positions in its lists and converts it to and from a
 * StorageItem. `load` turns record codes into list positions, using -1 for a value that no list
 * entry matches. `visibleControls` and `checkDays` read those positions while the page is shown.
 * `store` turns them back into record codes, filling empty pickers from the current local time and
 * writing only the fields the chosen occurrence type uses.
 */
#include "editor/model/schedule_form.h"

#include <bit>

namespace orlavo::editor {
namespace {

namespace id = schedule_ids;

std::optional<CalendarDate> dateOf(ce::FileTime ft) {
    const ce::SystemTime st = ce::fileTimeToSystemTime(ft);
    // Always returns a date; the optional only matches the type of the `date` fields.
    return CalendarDate{st.year, st.month, st.day};
}

int positionIn(int value, int size) {
    // Any value outside 0..size-1 becomes -1, the "no entry selected" position.
    return value >= 0 && value < size ? value : -1;
}

}  // namespace

std::vector<std::u16string> commaEntries(std::u16string_view text, std::size_t count,
                                         std::size_t maxChars) {
    std::vector<std::u16string> entries;
    std::size_t start = 0;
    // The `<=` allows an empty entry after a trailing comma, and an empty text gives one empty
    // entry: "a,b," gives "a", "b", "".
    while (entries.size() < count && start <= text.size()) {
        std::size_t end = text.find(u',', start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        entries.emplace_back(text.substr(start, std::min(end - start, maxChars)));
        start = end + 1;
    }
    return entries;
}

std::optional<std::uint32_t> ScheduleForm::occurrenceType() const {
    // A position of -1, or one past the table, means no occurrence type is chosen.
    if (occurrencePos < 0 || occurrencePos >= static_cast<int>(std::size(kOccurrenceEntries))) {
        return std::nullopt;
    }
    return kOccurrenceEntries[occurrencePos].code;
}

void ScheduleForm::load(const StorageItem& item) {
    const ce::SystemTime at = ce::fileTimeToSystemTime(item.eventTime);
    time = ClockTime{at.hour, at.minute};
    date = dateOf(item.eventTime);
    yearlyDate = date;
    startDate = item.startDate;
    // The record may carry higher bits; only the seven day bits and twelve month bits reach the
    // check boxes.
    weekDays = item.weekDays & 0x7F;
    months = item.months & 0xFFF;
    occurrencePos = -1;
    // A code that is not in the table leaves the position at -1, so the list shows no selection.
    for (std::size_t i = 0; i < std::size(kOccurrenceEntries); ++i) {
        if (kOccurrenceEntries[i].code == item.occurrenceType) {
            occurrencePos = static_cast<int>(i);
        }
    }
    monthlyTypePos = positionIn(item.monthlyType, 4);
    const int day = item.monthlyDay;
    // A day of 0 or less means the last day (position 31); otherwise day 15 gives position 14.
    // Other monthly types leave this at 0.
    monthDayPos = item.monthlyType == kByDay ? (day <= 0 ? 31 : positionIn(day - 1, 31)) : 0;
    weekOrdinalPos = item.monthlyType == kByWeekday ? positionIn(item.weekOrdinal, 5) : 0;
    weekdayPos = 0;
    if (item.monthlyType == kByWeekday) {
        // Only a single day bit maps to a position: weekDay 8 gives 3 (Thursday). Zero or several
        // bits give -1.
        weekdayPos = std::has_single_bit(item.weekDay) && item.weekDay <= 64
                         ? std::countr_zero(item.weekDay)
                         : -1;
    }
    // Both 0 and 24 land on position 23, the "last" entry, because positionIn(23, 24) is 23.
    workdayPos = item.monthlyType == kByWorkday ? (day <= 0 ? 23 : positionIn(day - 1, 24)) : 0;
    // For weekend days, 24 is "last" (position 10).
    weekendDayPos = item.monthlyType == kByWeekendDay
                        ? (day == 24 ? 10 : positionIn(day - 1, kWeekendDayEntries))
                        : 0;
    // The record stores the count itself, so a repeat of 1 day gives position 0.
    repeatDaysPos = positionIn(item.repeatDays - 1, kRepeatDayEntries);
    repeatWeeksPos = positionIn(item.repeatWeeks - 1, kRepeatWeekEntries);
}

std::vector<int> ScheduleForm::visibleControls() const {
    std::vector<int> shown;
    const auto type = occurrenceType();
    // With no occurrence type chosen, only the occurrence list and the time stay visible.
    if (!type) {
        return shown;
    }
    switch (*type) {
        case kOnce:
            shown = {id::kDateLabel, id::kDate};
            break;
        case kEveryNDays:
            shown = {id::kRepeatLabel, id::kRepeatDays};
            // A start date only matters once the repeat spans more than one day or week, that is,
            // from position 1 upward.
            if (repeatDaysPos != 0) {
                shown.insert(shown.end(), {id::kDateLabel, id::kStartDate});
            }
            break;
        case kWeekly:
            shown = {id::kRepeatLabel, id::kRepeatWeeks};
            if (repeatWeeksPos != 0) {
                shown.insert(shown.end(), {id::kDateLabel, id::kStartDate});
            }
            shown.push_back(id::kDaysGroup);
            for (int i = 0; i < 7; ++i) {
                // The day check boxes have consecutive identifiers, Monday to Sunday.
                shown.push_back(id::kMonday + i);
            }
            break;
        case kMonthly:
            shown = {id::kMonthlyTypeLabel, id::kMonthlyType, id::kDayLabel};
            switch (monthlyTypePos) {
                case kByDay:
                    shown.push_back(id::kMonthDay);
                    break;
                case kByWeekday:
                    shown.insert(shown.end(), {id::kWeekOrdinal, id::kWeekday});
                    break;
                case kByWorkday:
                    shown.push_back(id::kWorkday);
                    break;
                case kByWeekendDay:
                    shown.push_back(id::kWeekendDay);
                    break;
                default:
                    break;
            }
            shown.push_back(id::kMonthsGroup);
            for (int i = 0; i < 12; ++i) {
                shown.push_back(id::kJanuary + i);
            }
            break;
        case kYearly:
            shown = {id::kYearlyLabel, id::kYearlyDate};
            break;
        // Next-24-hours shows nothing beyond the occurrence list and the time.
        default:
            break;
    }
    return shown;
}

std::string_view ScheduleForm::dateLabelKey() const {
    // With no type chosen, the optional compares unequal to kOnce, so the start-date label is
    // returned.
    return occurrenceType() == kOnce ? "DLG_DATE" : "DLG_START_DATE";
}

std::optional<std::string_view> ScheduleForm::checkDays() const {
    const auto type = occurrenceType();
    if (type == kWeekly && (weekDays & 0x7F) == 0) {
        return "MSG_NO_DAYS_CHECKED";
    }
    if (type == kMonthly && (months & 0xFFF) == 0) {
        return "MSG_NO_MONTHS_CHECKED";
    }
    return std::nullopt;
}

void ScheduleForm::store(StorageItem& item, ce::FileTime localNow) const {
    const auto type = occurrenceType();
    if (!type) {
        // With no type chosen, the record is left completely untouched.
        return;
    }
    item.occurrenceType = *type;
    const ce::SystemTime now = ce::fileTimeToSystemTime(localNow);
    const CalendarDate today{now.year, now.month, now.day};
    CalendarDate day = today;
    const auto& picked = *type == kYearly ? yearlyDate : date;
    // Next-24-hours always starts from today's date; only its clock time comes from the picker.
    if (picked && *type != kNext24Hours) {
        day = *picked;
    }
    const ClockTime clock = time.value_or(ClockTime{now.hour, now.minute});
    auto moment = ce::makeFileTime(day.year, day.month, day.day, clock.hour, clock.minute);
    // When the picked date cannot be converted, the same clock time is used on today's date. If
    // that also fails, the record keeps its old event time.
    if (!moment) {
        moment = ce::makeFileTime(today.year, today.month, today.day, clock.hour, clock.minute);
    }
    if (moment) {
        item.eventTime = *moment;
    }
    item.startDate = startDate.value_or(localNow);
    if (*type == kNext24Hours) {
        // The time is cut to whole minutes: at 14:30:20 with a picked time of 14:30, the time is
        // not later than now, so the event moves to tomorrow.
        const ce::FileTime minuteNow = localNow - localNow % ce::kTicksPerMinute;
        if (minuteNow >= item.eventTime) {
            item.eventTime += ce::kTicksPerDay;
        }
    }
    if (*type == kWeekly) {
        item.weekDays = weekDays & 0x7F;
        // An unset or out-of-range position (for example -1) stores a repeat of 1.
        const int weeks = repeatWeeksPos + 1;
        item.repeatWeeks =
            static_cast<std::uint16_t>(weeks >= 1 && weeks <= kRepeatWeekEntries ? weeks : 1);
    } else if (*type == kEveryNDays) {
        // Every N days counts all seven days as valid.
        item.weekDays = 127;
        const int days = repeatDaysPos + 1;
        item.repeatDays =
            static_cast<std::uint16_t>(days >= 1 && days <= kRepeatDayEntries ? days : 1);
    } else {
        item.weekDays = 0;
    }
    if (*type != kMonthly) {
        return;
    }
    item.months = months & 0xFFF;
    // An invalid monthly type leaves every monthly field except the months unchanged.
    if (monthlyTypePos < 0 || monthlyTypePos > 3) {
        return;
    }
    item.monthlyType = static_cast<std::uint16_t>(monthlyTypePos);
    switch (monthlyTypePos) {
        case kByDay:
            if (monthDayPos >= 0 && monthDayPos <= 31) {
                // Position 31 is stored as 0, meaning the last day; position 14 is stored as 15.
                item.monthlyDay = monthDayPos == 31 ? 0 : monthDayPos + 1;
            }
            break;
        case kByWorkday:
            if (workdayPos >= 0 && workdayPos <= kWorkdayEntries) {
                // The "last" entry is stored as 24, which `load` maps back to the same position.
                item.monthlyDay = workdayPos == kWorkdayEntries ? 24 : workdayPos + 1;
            }
            break;
        case kByWeekendDay:
            if (weekendDayPos >= 0 && weekendDayPos <= kWeekendDayEntries) {
                item.monthlyDay = weekendDayPos == kWeekendDayEntries ? 24 : weekendDayPos + 1;
            }
            break;
        case kByWeekday:
            if (weekOrdinalPos < 0 || weekOrdinalPos > 4) {
                // Without a valid ordinal, neither the ordinal nor the weekday is written,
                // although the monthly type already has been.
                return;
            }
            item.weekOrdinal = weekOrdinalPos;
            if (weekdayPos >= 0 && weekdayPos <= 6) {
                // Position 3 stores bit 8, the same single-bit form that `load` expects.
                item.weekDay = 1u << weekdayPos;
            }
            break;
        default:
            break;
    }
}

}  // namespace orlavo::editor
