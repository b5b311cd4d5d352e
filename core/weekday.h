// Weekdays, weekday masks and days of the month as the event record counts them.
//
// Two numberings of the weekday meet in this system: the platform's calendar counts from Sunday
// (ce::SystemWeekday, SystemTime::dayOfWeek), the record and its occurrence rules from Monday
// (Weekday: bit 0 of `weekDays` and the value 1 of `weekDay` are Monday). Each has its own type,
// and the only way from one to the other is toWeekday / toSystemWeekday.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "platform/base/time.h"

namespace orlavo {

// 0 Monday .. 6 Sunday.
enum class Weekday : std::uint8_t {
    kMonday,
    kTuesday,
    kWednesday,
    kThursday,
    kFriday,
    kSaturday,
    kSunday,
};

inline constexpr int kDaysPerWeek = 7;

// Monday to Sunday, for walking a week.
inline constexpr Weekday kWeekdays[] = {Weekday::kMonday,   Weekday::kTuesday, Weekday::kWednesday,
                                        Weekday::kThursday, Weekday::kFriday,  Weekday::kSaturday,
                                        Weekday::kSunday};

// The position of the day in the record's week (0 Monday .. 6 Sunday), which is also its bit in a
// weekday mask.
constexpr int weekdayIndex(Weekday day) {
    return static_cast<int>(day);
}

// The weekday `days` days after `day` (before it for a negative count).
constexpr Weekday operator+(Weekday day, int days) {
    const int index = (weekdayIndex(day) + days % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek;
    return static_cast<Weekday>(index);
}

constexpr Weekday operator-(Weekday day, int days) {
    return day + -(days % kDaysPerWeek);
}

// How many days from `from` on to the next `to` (0 when they are the same day).
constexpr int daysUntil(Weekday from, Weekday to) {
    return (weekdayIndex(to) - weekdayIndex(from) + kDaysPerWeek) % kDaysPerWeek;
}

constexpr Weekday toWeekday(ce::SystemWeekday day) {
    return static_cast<Weekday>((static_cast<int>(day) + kDaysPerWeek - 1) % kDaysPerWeek);
}

constexpr ce::SystemWeekday toSystemWeekday(Weekday day) {
    return static_cast<ce::SystemWeekday>((weekdayIndex(day) + 1) % kDaysPerWeek);
}

// The weekday of a day counted from 1601-01-01, which was a Monday; `day` is not negative.
constexpr Weekday weekdayOfDay(std::int64_t day) {
    return static_cast<Weekday>(day % kDaysPerWeek);
}

// A set of weekdays in the record's form: bit 0 Monday .. bit 6 Sunday (`weekDays`; `weekDay` is
// a mask of one day). Bits above Sunday are not days and are dropped on the way in.
class WeekdayMask {
  public:
    constexpr WeekdayMask() = default;

    static constexpr WeekdayMask fromBits(std::uint32_t bits) {
        return WeekdayMask(static_cast<std::uint8_t>(bits & kAllBits));
    }
    static constexpr WeekdayMask of(Weekday day) { return WeekdayMask().set(day); }
    static constexpr WeekdayMask all() { return WeekdayMask(kAllBits); }
    // Monday to Friday, and Saturday with Sunday.
    static constexpr WeekdayMask workdays() { return WeekdayMask(0x1F); }
    static constexpr WeekdayMask weekendDays() { return WeekdayMask(0x60); }

    constexpr WeekdayMask& set(Weekday day) {
        bits_ = static_cast<std::uint8_t>(bits_ | 1u << weekdayIndex(day));
        return *this;
    }
    constexpr bool test(Weekday day) const { return (bits_ >> weekdayIndex(day) & 1u) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr int count() const { return std::popcount(bits_); }
    constexpr std::uint8_t bits() const { return bits_; }

    // The first day of the set from `from` to Sunday; none when the rest of the week has none.
    // first() looks at the whole week.
    constexpr std::optional<Weekday> firstFrom(Weekday from) const {
        const unsigned rest = static_cast<unsigned>(bits_) >> weekdayIndex(from);
        if (rest == 0) return std::nullopt;
        return from + std::countr_zero(rest);
    }

    constexpr std::optional<Weekday> first() const { return firstFrom(Weekday::kMonday); }

    friend constexpr bool operator==(WeekdayMask, WeekdayMask) = default;

  private:
    static constexpr std::uint8_t kAllBits = 0x7F;
    constexpr explicit WeekdayMask(std::uint8_t bits) : bits_(bits) {}

    std::uint8_t bits_ = 0;
};

// A day of a month, 1 to 31: a date's own number, not a count of days since an epoch.
class DayOfMonth {
  public:
    constexpr explicit DayOfMonth(int day) : day_(day) {}
    constexpr int value() const { return day_; }
    friend constexpr auto operator<=>(DayOfMonth, DayOfMonth) = default;

  private:
    int day_;
};

// The day count since 1601-01-01 of a day of the month whose 1st has the count `firstOfMonth`.
constexpr std::int64_t dayNumber(std::int64_t firstOfMonth, DayOfMonth day) {
    return firstOfMonth + day.value() - 1;
}

}  // namespace orlavo
