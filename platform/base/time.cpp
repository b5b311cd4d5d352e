/*
 * Converts between calendar times and FileTime tick counts, using Hinnant's day-count algorithms
 * shifted so that day 0 is 1601-01-01. Both directions split a value into whole days plus ticks
 * within the day. The day part goes through the civil algorithm, and the rest is plain division or
 * multiplication by the tick constants. makeFileTime range-checks plain ints and then leaves the
 * calendar check to systemTimeToFileTime.
 */
#include "platform/base/time.h"

namespace ce {

namespace {
// daysFromCivil(1601, 1, 1) in the 1970-based count of Hinnant's algorithm.
constexpr std::int64_t kEpoch1601From1970 = -134774;

std::int64_t daysFrom1970(int y, int m, int d) {
    // Shift the year to start in March so that the leap day is the last day of the year.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, and the negative branch rounds toward minus infinity.
    // Example 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // doy counts from 1 March: 1 March gives 0, 1 February gives 337 and 1 January (month index
    // 10) gives 306.
    const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 +
                         static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
    return daysFrom1970(year, month, day) - kEpoch1601From1970;
}

std::optional<FileTime> systemTimeToFileTime(const SystemTime& st) {
    if (st.year < 1601 || st.year > 30827 || st.month < 1 || st.month > 12 || st.day < 1 ||
        st.day > daysInMonth(st.year, st.month) || st.hour > 23 || st.minute > 59 ||
        st.second > 59 || st.milliseconds > 999) {
        return std::nullopt;
    }
    const auto days = static_cast<FileTime>(daysFromCivil(st.year, st.month, st.day));
    // The uint16_t fields are widened to 64 bits by the FileTime constants. A millisecond is
    // 10,000 ticks of 100 ns.
    return days * kTicksPerDay + st.hour * kTicksPerHour + st.minute * kTicksPerMinute +
           st.second * kTicksPerSecond + st.milliseconds * FileTime{10'000};
}

SystemTime fileTimeToSystemTime(FileTime ft) {
    const auto days = static_cast<std::int64_t>(ft / kTicksPerDay);
    FileTime rest = ft % kTicksPerDay;

    // Hinnant's civil_from_days on the 1970-based count.
    const std::int64_t z = days + kEpoch1601From1970 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted in the shifted year before, hence the + 1.
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);

    SystemTime st;
    st.year = static_cast<std::uint16_t>(y);
    st.month = static_cast<std::uint16_t>(m);
    st.day = static_cast<std::uint16_t>(d);
    st.dayOfWeek = static_cast<std::uint16_t>(weekdayOfDays(days));
    st.hour = static_cast<std::uint16_t>(rest / kTicksPerHour);
    rest %= kTicksPerHour;
    st.minute = static_cast<std::uint16_t>(rest / kTicksPerMinute);
    rest %= kTicksPerMinute;
    st.second = static_cast<std::uint16_t>(rest / kTicksPerSecond);
    rest %= kTicksPerSecond;
    st.milliseconds = static_cast<std::uint16_t>(rest / 10'000);
    return st;
}

std::optional<FileTime> makeFileTime(int year, int month, int day, int hour, int minute,
                                     int second, int milliseconds) {
    // Bounding year by 0xFFFF keeps the uint16_t casts below from wrapping. Month 0, day 0 and
    // dates that do not exist are caught by systemTimeToFileTime.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 ||
        milliseconds < 0 || year > 0xFFFF || month > 12 || day > 31 || hour > 23 || minute > 59 ||
        second > 59 || milliseconds > 999) {
        return std::nullopt;
    }
    SystemTime st;
    st.year = static_cast<std::uint16_t>(year);
    st.month = static_cast<std::uint16_t>(month);
    st.day = static_cast<std::uint16_t>(day);
    st.hour = static_cast<std::uint16_t>(hour);
    st.minute = static_cast<std::uint16_t>(minute);
    st.second = static_cast<std::uint16_t>(second);
    st.milliseconds = static_cast<std::uint16_t>(milliseconds);
    return systemTimeToFileTime(st);
}

}  // namespace ce
