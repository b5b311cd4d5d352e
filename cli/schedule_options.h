// The schedule of a new event on the command line: one option names the occurrence type, a few
// more give its details. The fields come out as the editor's schedule page stores them.
//
//   --once "YYYY-MM-DD HH:MM:SS"          once (seconds are dropped: events are set to the minute)
//   --next24h HH:MM                       next 24 hours: today, or tomorrow when the time has
//   passed
//   --every-days N --time HH:MM           every N days (1..31), [--start YYYY-MM-DD] when N > 1
//   --weekly DAYS --time HH:MM            on the days (mon,tue,...,sun or all), [--every-weeks N]
//                                         (1..10), [--start YYYY-MM-DD] when N > 1
//   --monthly MONTHS --time HH:MM         in the months (jan,...,dec, 1..12 or all) and one of
//                                         --day D (1..31, last, last-1..last-3),
//                                         --nth ORD:DAY (first|second|third|fourth|last :
//                                         mon..sun),
//                                         --workday N (1..23 or last),
//                                         --weekend-day N (1..10 or last)
//   --yearly MM-DD --time HH:MM           every year on that day
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "core/orv_item.h"
#include "platform/base/time.h"

namespace orlavo::cli {

struct ScheduleOptions {
    std::string once, next24h, everyDays, weekly, monthly, yearly;
    std::string time, everyWeeks, start;
    std::string day, nth, workday, weekendDay;

    CLI::Option* onceOption = nullptr;
    CLI::Option* next24hOption = nullptr;
    CLI::Option* everyDaysOption = nullptr;
    CLI::Option* weeklyOption = nullptr;
    CLI::Option* monthlyOption = nullptr;
    CLI::Option* yearlyOption = nullptr;
    CLI::Option* timeOption = nullptr;
    CLI::Option* everyWeeksOption = nullptr;
    CLI::Option* startOption = nullptr;
    CLI::Option* dayOption = nullptr;
    CLI::Option* nthOption = nullptr;
    CLI::Option* workdayOption = nullptr;
    CLI::Option* weekendDayOption = nullptr;
};

void addScheduleOptions(CLI::App& cmd, ScheduleOptions& options);

// Writes the schedule into the event, with `now` (the device's local time) standing for today;
// false with `error` set to one line when the options do not make a valid schedule.
[[nodiscard]] bool applySchedule(const ScheduleOptions& options, ce::FileTime now, ORVItem& event,
                                 std::string& error);

}  // namespace orlavo::cli
