// Local wall-clock time as the device keeps it: FILETIME ticks (100 ns since 1601-01-01) made from
// the local calendar time with no time-zone conversion, and the eight-field calendar form.
#pragma once

#include <cstdint>
#include <optional>

namespace ce {

using FileTime = std::uint64_t;

inline constexpr FileTime kNoTime = 0x7FFFFFFFFFFFFFFFULL;  // "no occurrence"
inline constexpr FileTime kTicksPerSecond = 10'000'000ULL;
inline constexpr FileTime kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr FileTime kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr FileTime kTicksPerDay = 24 * kTicksPerHour;
inline constexpr FileTime kTicksPerWeek = 7 * kTicksPerDay;

// The platform's 16-byte calendar time; field order is the on-disk order of the test-run file.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1..12
    std::uint16_t dayOfWeek = 0;  // a SystemWeekday: 0 Sunday .. 6 Saturday
    std::uint16_t day = 0;        // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

constexpr bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1601-01-01 for a proleptic Gregorian date (Hinnant's days_from_civil, rebased).
std::int64_t daysFromCivil(int year, int month, int day);

// The platform's weekday numbering, the one of SystemTime::dayOfWeek.
enum class SystemWeekday : std::uint16_t {
    kSunday,
    kMonday,
    kTuesday,
    kWednesday,
    kThursday,
    kFriday,
    kSaturday,
};

// Weekday of a day count since 1601-01-01 (which was a Monday).
constexpr SystemWeekday weekdayOfDays(std::int64_t days) {
    return static_cast<SystemWeekday>((days + 1) % 7);
}

// Fails for a date that does not exist (31 April, 29 February of a common year) or a field out of
// range; dayOfWeek is ignored, as the platform does. A date is never silently normalised.
std::optional<FileTime> systemTimeToFileTime(const SystemTime& st);

// Total for every value up to year 30827; dayOfWeek is filled in.
SystemTime fileTimeToSystemTime(FileTime ft);

// Convenience for tests and tools: a local time from its fields; nullopt for a date that does
// not exist.
std::optional<FileTime> makeFileTime(int year, int month, int day, int hour = 0, int minute = 0,
                                     int second = 0, int milliseconds = 0);

// Start of the day that holds ft, and the offset of ft into its day.
constexpr FileTime startOfDay(FileTime ft) { return ft - ft % kTicksPerDay; }
constexpr FileTime timeOfDay(FileTime ft) { return ft % kTicksPerDay; }

constexpr SystemWeekday weekdayOf(FileTime ft) {
    return weekdayOfDays(static_cast<std::int64_t>(ft / kTicksPerDay));
}

}  // namespace ce
