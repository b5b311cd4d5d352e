// Small builders for schedule records in the rule tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/storage_item.h"
#include "platform/base/time.h"

namespace orlavo::test {

// Weekday bits of `weekDays` and `weekDay`.
inline constexpr std::uint32_t kMon = 1, kTue = 2, kWed = 4, kThu = 8, kFri = 16, kSat = 32,
                               kSun = 64;

// A local time that must exist; the tests only name real dates.
inline ce::FileTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // value() throws on a date that has no local time, so a wrong date fails the test at once
    // instead of passing a bad time on.
    return ce::makeFileTime(year, month, day, hour, minute, second).value();
}

// The reference of the worked examples: Monday 27 April 2009 10:30:15.
inline const ce::FileTime kReference = at(2009, 4, 27, 10, 30, 15);

// "YYYY-MM-DD HH:MM:SS" or "none", for failure messages.
inline std::string describe(ce::FileTime t) {
    // kNoTime is printed as "none" rather than being converted.
    if (t == ce::kNoTime) {
        return "none";
    }
    const ce::SystemTime st = ce::fileTimeToSystemTime(t);
    // 48 bytes leave room past the 19 characters, even if a field prints wider than its format
    // width.
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{st.year},
                  unsigned{st.month}, unsigned{st.day}, unsigned{st.hour}, unsigned{st.minute},
                  unsigned{st.second});
    return text;
}

inline StorageItem single(std::uint32_t type, ce::FileTime eventTime) {
    StorageItem e;
    e.occurrenceType = type;
    e.eventTime = eventTime;
    // A single event starts on its own time.
    e.startDate = eventTime;
    return e;
}

inline StorageItem weekly(std::uint32_t days, std::uint16_t everyWeeks, ce::FileTime startDate,
                          int hour = 9, int minute = 0) {
    StorageItem e;
    e.occurrenceType = kWeekly;
    // Only the hour and minute of this fixed day matter; startDate, set separately, decides where
    // the weeks begin.
    e.eventTime = at(2009, 4, 1, hour, minute);
    e.weekDays = days;
    e.repeatWeeks = everyWeeks;
    e.startDate = startDate;
    return e;
}

inline StorageItem everyNDays(std::uint16_t n, ce::FileTime startDate, int hour = 9, int minute = 0,
                              int second = 0) {
    StorageItem e;
    e.occurrenceType = kEveryNDays;
    // As for weekly: only the time of day is taken from this fixed day, while startDate anchors
    // the count of n days.
    e.eventTime = at(2009, 4, 1, hour, minute, second);
    e.repeatDays = n;
    e.startDate = startDate;
    return e;
}

inline StorageItem monthly(MonthlyType type, std::int32_t day, std::int32_t ordinal = 0,
                           std::uint32_t weekDay = kMon, std::uint32_t months = 4095) {
    StorageItem e;
    e.occurrenceType = kMonthly;
    // Only the 09:00 time of day is used from this; no startDate is set.
    e.eventTime = at(2009, 1, 1, 9);
    e.weekDays = 0;
    e.monthlyType = type;
    e.monthlyDay = day;
    e.weekOrdinal = ordinal;
    e.weekDay = weekDay;
    e.months = months;
    return e;
}

inline StorageItem yearly(ce::FileTime eventTime) {
    // Clears the weekday bits, leaving eventTime's date as the yearly rule.
    StorageItem e = single(kYearly, eventTime);
    e.weekDays = 0;
    return e;
}

// Takes the record by value and returns the changed copy, so it wraps any builder call directly.
inline StorageItem withUid(StorageItem e, std::uint32_t uid) {
    e.uid = uid;
    return e;
}

}  // namespace orlavo::test
