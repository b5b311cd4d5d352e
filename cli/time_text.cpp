/*
 * Parses command-line times, dates and clock times into FileTime ticks, and formats ticks as
 * dates, clock times, weekdays and distances in readable form. Checking dates and converting them
 * is left to the ce:: helpers; the parsing here only checks the layout of the text.
 */
#include "cli/time_text.h"

#include <cstdio>

#include "platform/store/clock.h"

namespace orlavo::cli {

namespace {

// Exactly `count` decimal digits at `at`.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // A field that runs past the end fails without reading.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<ce::FileTime> parseTime(std::string_view text) {
    // A person seldom means a second: "YYYY-MM-DD HH:MM" is that minute.
    if (text.size() == 16) return ce::parseDeviceTime(std::string(text) + ":00");
    return ce::parseDeviceTime(text);
}

std::optional<ce::FileTime> parseFromTime(std::string_view text, std::string& refusal) {
    auto time = parseTime(text);
    if (!time)
        refusal = "--from takes \"YYYY-MM-DD HH:MM[:SS]\", not \"" + std::string(text) + "\"";
    return time;
}

std::optional<ce::FileTime> parseDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !readDigits(text, 0, 4, year) ||
        !readDigits(text, 5, 2, month) || !readDigits(text, 8, 2, day) || year < 1601) {
        return std::nullopt;
    }
    return ce::makeFileTime(year, month, day);
}

std::optional<ce::FileTime> parseClock(std::string_view text) {
    // "8:30" is "08:30".
    if (text.size() == 4 && text[1] == ':') return parseClock("0" + std::string(text));
    int hour = 0, minute = 0;
    if (text.size() != 5 || text[2] != ':' || !readDigits(text, 0, 2, hour) ||
        !readDigits(text, 3, 2, minute) || hour > 23 || minute > 59) {
        return std::nullopt;
    }
    // For example, "08:30" gives 8 × kTicksPerHour + 30 × kTicksPerMinute.
    return static_cast<ce::FileTime>(hour) * ce::kTicksPerHour +
           static_cast<ce::FileTime>(minute) * ce::kTicksPerMinute;
}

std::string formatReadableTime(ce::FileTime time) {
    if (time == ce::kNoTime) return "none";
    const std::string clock = formatClock(time);
    return std::string(weekdayName(toWeekday(ce::weekdayOf(time)))) + " " + formatDate(time) + " " +
           clock;
}

std::string formatDistance(ce::FileTime now, ce::FileTime time) {
    const bool ahead = time >= now;
    // Rounds down to whole minutes, so a time 59 s ahead gives 0, which reads "now".
    const ce::FileTime minutes = (ahead ? time - now : now - time) / ce::kTicksPerMinute;
    if (minutes == 0) return ahead ? "now" : "just now";
    const ce::FileTime days = minutes / (24 * 60);
    // These are the hours left over after whole days. For example, 1 d 2 h 5 min reads "in 1 d 2
    // h": minutes are dropped once there are days.
    const ce::FileTime hours = minutes / 60 % 24;
    std::string words;
    if (days != 0) {
        words = std::to_string(days) + " d";
        if (hours != 0) words += " " + std::to_string(hours) + " h";
    } else if (hours != 0) {
        words = std::to_string(hours) + " h";
        if (minutes % 60 != 0) words += " " + std::to_string(minutes % 60) + " min";
    } else {
        words = std::to_string(minutes) + " min";
    }
    return ahead ? "in " + words : words + " ago";
}

std::string formatTime(ce::FileTime time) {
    if (time == ce::kNoTime) return "none";
    return ce::formatDeviceTime(time) + " " +
           std::string(weekdayName(toWeekday(ce::weekdayOf(time))));
}

std::string formatDate(ce::FileTime time) {
    // The first 10 characters of the device form are its date.
    return ce::formatDeviceTime(time).substr(0, 10);
}

std::string formatClock(ce::FileTime time) {
    const ce::SystemTime st = ce::fileTimeToSystemTime(time);
    char text[32];
    // Seconds are shown only when they are nonzero, so 09:00:00 reads "09:00".
    if (st.second != 0) {
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{st.hour}, unsigned{st.minute},
                      unsigned{st.second});
    } else {
        std::snprintf(text, sizeof text, "%02u:%02u", unsigned{st.hour}, unsigned{st.minute});
    }
    return text;
}

std::string_view weekdayName(Weekday day) {
    static constexpr std::string_view kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int index = weekdayIndex(day);
    return index >= 0 && index < kDaysPerWeek ? kNames[index] : "???";
}

}  // namespace orlavo::cli
