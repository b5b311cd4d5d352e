#include "engine/occurrence_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/weekday.h"

namespace orlavo {

namespace {

using ce::FileTime;
using ce::kNoTime;
using ce::kTicksPerDay;

constexpr FileTime kTicksPerMillisecond = 10'000;
constexpr std::int32_t kLastMatch = 24;  // `monthlyDay` of the workday and weekend-day types

// The last day whose start lies before kNoTime; every candidate lies on or before it.
constexpr std::int64_t kLastDay = static_cast<std::int64_t>((kNoTime - 1) / kTicksPerDay);

std::int64_t dayOf(FileTime t) {
    return static_cast<std::int64_t>(t / kTicksPerDay);
}

// Day counts start on Monday 1601-01-01, so weekdayOfDay(day) is the weekday as the records count
// it and day / 7 numbers the Monday-to-Sunday weeks.

// The time `timeOfDay` ticks into `day`, or none when that is not a representable time.
FileTime atDay(std::int64_t day, FileTime timeOfDay) {
    if (day < 0 || day > kLastDay) {
        return kNoTime;
    }
    const FileTime t = static_cast<FileTime>(day) * kTicksPerDay + timeOfDay;
    return t < kNoTime ? t : kNoTime;
}

// The event's time of day: hours to milliseconds of `eventTime`, as the calendar form holds it.
FileTime eventTimeOfDay(const StorageItem& e) {
    const FileTime t = ce::timeOfDay(e.eventTime);
    return t - t % kTicksPerMillisecond;
}

// Every N days counts whole seconds only: hours, minutes and seconds of `eventTime`.
FileTime eventTimeOfDayInSeconds(const StorageItem& e) {
    const FileTime t = ce::timeOfDay(e.eventTime);
    return t - t % ce::kTicksPerSecond;
}

FileTime everyNDays(const StorageItem& e, FileTime r) {
    const FileTime tod = eventTimeOfDayInSeconds(e);
    // An interval of 0 cannot come from the editor; it counts as every day rather than dividing by
    // zero.
    const std::int64_t n = e.repeatDays != 0 ? e.repeatDays : 1;
    if (n == 1) {
        // Every day ignores the start date: today at the time of day, or tomorrow once it passed.
        return atDay(dayOf(r) + (tod >= ce::timeOfDay(r) ? 0 : 1), tod);
    }
    // Occurrences are startDay + k*n at the time of day, k >= 0: take the smallest k whose
    // occurrence is at or after R, k = ceil((R - first) / period).
    const std::int64_t startDay = dayOf(e.startDate);
    const FileTime first = atDay(startDay, tod);
    if (first >= r) {
        return first;
    }
    const FileTime period = static_cast<FileTime>(n) * kTicksPerDay;
    const auto k = static_cast<std::int64_t>((r - first + period - 1) / period);
    return atDay(startDay + k * n, tod);
}

FileTime weekly(const StorageItem& e, FileTime r) {
    const WeekdayMask days = WeekdayMask::fromBits(e.weekDays);
    if (days.empty()) {
        return kNoTime;
    }
    const FileTime tod = eventTimeOfDay(e);
    const std::int64_t n = e.repeatWeeks != 0 ? e.repeatWeeks : 1;  // 0 counts as every week

    // The first day on which the time of day lies after R.
    std::int64_t first = dayOf(r) + (tod > ce::timeOfDay(r) ? 0 : 1);
    std::int64_t startWeek = 0;
    if (n > 1) {
        // Every N-th week counts from the week of the start date, and no day before it counts.
        const std::int64_t startDay = dayOf(e.startDate);
        first = std::max(first, startDay);
        startWeek = startDay / kDaysPerWeek;
    }

    // Rest of the first day's week when that week is active: the first chosen weekday from the
    // first day's own on.
    const std::int64_t week = first / kDaysPerWeek;
    const std::int64_t phase = (week - startWeek) % n;
    if (phase == 0) {
        const Weekday firstDay = weekdayOfDay(first);
        if (const auto day = days.firstFrom(firstDay)) {
            return atDay(first + daysUntil(firstDay, *day), tod);
        }
    }
    // Otherwise the earliest chosen weekday of the next active week.
    const std::int64_t nextWeek = week + (n - phase);
    return atDay(nextWeek * kDaysPerWeek + weekdayIndex(*days.first()), tod);
}

// The n-th day of the month whose weekday is in `days`; none when the month has fewer. Each week
// from the 1st holds days.count() matches, so whole weeks are skipped and only the last one is
// walked.
std::optional<DayOfMonth> nthMatchingDay(std::int64_t firstOfMonth, int monthDays, WeekdayMask days,
                                         std::int64_t n) {
    const int perWeek = days.count();
    if (perWeek == 0 || n < 1 || n > monthDays) {
        return std::nullopt;
    }
    const auto wholeWeeks = static_cast<int>((n - 1) / perWeek);
    int left = static_cast<int>((n - 1) % perWeek);
    const Weekday firstDay = weekdayOfDay(firstOfMonth);
    for (int offset = 0; offset < kDaysPerWeek; ++offset) {
        if (days.test(firstDay + offset) && left-- == 0) {
            const int day = 1 + kDaysPerWeek * wholeWeeks + offset;
            return day <= monthDays ? std::optional(DayOfMonth(day)) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The last day of the month whose weekday is in `days`; none for an empty set.
std::optional<DayOfMonth> lastMatchingDay(std::int64_t firstOfMonth, int monthDays,
                                          WeekdayMask days) {
    const Weekday lastDay = weekdayOfDay(firstOfMonth + monthDays - 1);
    for (int back = 0; back < kDaysPerWeek; ++back) {
        if (days.test(lastDay - back)) {
            return DayOfMonth(monthDays - back);
        }
    }
    return std::nullopt;
}

// The monthly rule's date in the month that starts on day `first`; none when the month has no
// such day.
FileTime monthlyDate(const StorageItem& e, std::int64_t first, int monthDays, FileTime tod) {
    std::optional<DayOfMonth> day;
    switch (e.monthlyType) {
        case kByDay: {
            // 1..31 is the day itself; 0 and below count back from the last day.
            const std::int64_t wanted = e.monthlyDay >= 1 ? std::int64_t{e.monthlyDay}
                                                          : std::int64_t{monthDays} + e.monthlyDay;
            if (wanted >= 1 && wanted <= monthDays) {
                day = DayOfMonth(static_cast<int>(wanted));
            }
            break;
        }
        case kByWeekday: {
            const WeekdayMask days = WeekdayMask::fromBits(e.weekDay);
            day = e.weekOrdinal >= 0 && e.weekOrdinal <= 3
                      ? nthMatchingDay(first, monthDays, days, e.weekOrdinal + 1)
                      : lastMatchingDay(first, monthDays, days);
            break;
        }
        case kByWorkday:
        case kByWeekendDay: {
            const WeekdayMask days =
                e.monthlyType == kByWorkday ? WeekdayMask::workdays() : WeekdayMask::weekendDays();
            day = e.monthlyDay == kLastMatch ? lastMatchingDay(first, monthDays, days)
                                             : nthMatchingDay(first, monthDays, days, e.monthlyDay);
            break;
        }
        default:
            break;
    }
    return day ? atDay(dayNumber(first, *day), tod) : kNoTime;
}

FileTime monthly(const StorageItem& e, FileTime r) {
    if ((e.months & 0xFFF) == 0) {
        return kNoTime;
    }
    const ce::SystemTime ref = ce::fileTimeToSystemTime(r);
    const FileTime tod = eventTimeOfDay(e);
    // The twelve dates are one per chosen month: months before R's month in the next year, the
    // others in R's year, and R's own month in the next year when its date this year has passed or
    // does not exist (23 workdays, 29 February). Walking the months in calendar order from R's
    // month through the same month a year later meets them in time order, so the first date after
    // R is the earliest and the walk stops there.
    int year = ref.year;
    int month = ref.month;
    std::int64_t first = ce::daysFromCivil(year, month, 1);
    for (int step = 0; step <= 12; ++step) {
        // A month's length is the distance from its first day to the next month's first day.
        const int monthDays = ce::daysInMonth(year, month);
        if ((e.months >> (month - 1) & 1U) != 0) {
            const FileTime candidate = monthlyDate(e, first, monthDays, tod);
            if (candidate > r && candidate < kNoTime) {
                return candidate;
            }
        }
        first += monthDays;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return kNoTime;
}

FileTime yearly(const StorageItem& e, FileTime r) {
    const ce::SystemTime date = ce::fileTimeToSystemTime(e.eventTime);
    const int fromYear = ce::fileTimeToSystemTime(r).year;
    const FileTime tod = eventTimeOfDay(e);
    // The date this year, else next year; 29 February waits for a leap year, and leap years lie at
    // most eight years apart, so twelve years ahead always holds the answer.
    for (int year = fromYear; year <= fromYear + 12; ++year) {
        if (date.day > ce::daysInMonth(year, date.month)) {
            continue;
        }
        const FileTime candidate = atDay(ce::daysFromCivil(year, date.month, date.day), tod);
        if (candidate == kNoTime || candidate > r) {
            return candidate;
        }
    }
    return kNoTime;
}

}  // namespace

ce::FileTime occurrenceCandidate(const StorageItem& event, ce::FileTime reference) {
    if (isSingleOccurrence(event.occurrenceType)) {
        return event.eventTime;
    }
    // Nothing representable lies at or after none; this also keeps the day arithmetic in range.
    if (reference >= kNoTime) {
        return kNoTime;
    }
    switch (event.occurrenceType) {
        case kEveryNDays:
            return everyNDays(event, reference);
        case kWeekly:
            return weekly(event, reference);
        case kMonthly:
            return monthly(event, reference);
        case kYearly:
            return yearly(event, reference);
        default:
            return kNoTime;
    }
}

ce::FileTime occurrenceAfter(const StorageItem& event, ce::FileTime reference) {
    if (event.occurrenceType == kEveryNDays) {
        return reference >= kNoTime ? kNoTime : occurrenceCandidate(event, reference + 1);
    }
    return occurrenceCandidate(event, reference);
}

}  // namespace orlavo
