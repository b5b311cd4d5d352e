// The schedule page as plain state: loaded from a record, which controls each occurrence type
// shows, the days/months check, and storing back into the record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo::editor {

// Control identifiers of the schedule page (also the widgets' object names).
namespace schedule_ids {
inline constexpr int kOccursLabel = 3028, kOccurs = 3000, kTimeLabel = 3029, kTime = 3005;
inline constexpr int kRepeatLabel = 2581, kRepeatDays = 2582, kRepeatWeeks = 2583;
inline constexpr int kDateLabel = 3030, kDate = 3006, kStartDate = 2584;
inline constexpr int kYearlyLabel = 3046, kYearlyDate = 3045;
inline constexpr int kDaysGroup = 3032, kMonday = 3008;  // to 3014 Sunday
inline constexpr int kMonthlyTypeLabel = 1011, kMonthlyType = 3035, kDayLabel = 3034;
inline constexpr int kMonthDay = 3036, kWorkday = 3047, kWeekendDay = 3048, kWeekOrdinal = 3049,
                     kWeekday = 3038;
inline constexpr int kMonthsGroup = 1010, kJanuary = 3080;  // to 3091 December
}  // namespace schedule_ids

struct OccurrenceEntry {
    std::string_view key;
    std::uint32_t code;
};
// The occurrence list, in its order.
inline constexpr OccurrenceEntry kOccurrenceEntries[] = {
    {"DLG_OCCURS_NEXT24H", kNext24Hours}, {"DLG_OCCURS_ONCE", kOnce},
    {"DLG_OCCURS_EVERYDAY", kEveryNDays}, {"DLG_OCCURS_WEEKLY", kWeekly},
    {"DLG_OCCURS_MONTHLY", kMonthly},     {"DLG_OCCURS_YEARLY", kYearly},
};

// How many entries each day and repeat list holds.
inline constexpr int kRepeatDayEntries = 31, kRepeatWeekEntries = 10;
inline constexpr int kWorkdayEntries = 23, kWeekendDayEntries = 10;

// The entries of a language text that lists them separated by ","; at most `count` entries, each
// cut to `maxChars`. A text with fewer entries gives fewer: nothing is read past its end.
std::vector<std::u16string> commaEntries(std::u16string_view text, std::size_t count,
                                         std::size_t maxChars);

struct CalendarDate {
    int year = 0, month = 0, day = 0;
};
struct ClockTime {
    int hour = 0, minute = 0;
};

class ScheduleForm {
  public:
    void load(const StorageItem& item);

    // The controls shown besides the occurrence list and the time, in page order.
    std::vector<int> visibleControls() const;
    // "DLG_DATE" or "DLG_START_DATE" for the date label 3030.
    std::string_view dateLabelKey() const;

    // The message key when a weekly event has no day or a monthly one no month ticked.
    std::optional<std::string_view> checkDays() const;

    // Writes the page into the record; `localNow` replaces pickers without a value and decides
    // whether a next-24-hours time is today or tomorrow. Fields the type does not use keep theirs.
    void store(StorageItem& item, ce::FileTime localNow) const;

    int occurrencePos = -1;  // position in kOccurrenceEntries, -1 none
    std::optional<ClockTime> time;
    std::optional<CalendarDate> date;        // once
    std::optional<CalendarDate> yearlyDate;  // yearly: day and month shown
    std::optional<ce::FileTime> startDate;   // every N days, weekly
    std::uint32_t weekDays = 0;              // bit 0 Monday
    std::uint32_t months = 0;                // bit 0 January
    int repeatDaysPos = 0;                   // every pos + 1 days; -1 none
    int repeatWeeksPos = 0;
    int monthlyTypePos = 0;  // a MonthlyType; -1 none
    int monthDayPos = 0;     // 0..30 the day, 31 last day
    int workdayPos = 0;      // 0..22, 23 last
    int weekendDayPos = 0;   // 0..9, 10 last
    int weekOrdinalPos = 0;  // 0..4
    int weekdayPos = 0;      // 0 Monday .. 6 Sunday; -1 none

    std::optional<std::uint32_t> occurrenceType() const;
};

}  // namespace orlavo::editor
