// The rules' day-count formulas against a plain day-by-day search that reads every date through
// the calendar conversion, for random events and references (fixed seed, so failures repeat).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/occurrence_rules.h"
#include "event_builders.h"

namespace orlavo {
namespace {

using namespace orlavo::test;
using ce::FileTime;
using ce::kTicksPerDay;

constexpr int kCasesPerRule = 400;

std::int64_t dayOf(FileTime t) {
    return static_cast<std::int64_t>(t / kTicksPerDay);
}

// Weekday bit as the records count it (bit 0 Monday .. bit 6 Sunday) from the calendar form.
unsigned weekdayBit(FileTime t) {
    return 1U << ((ce::fileTimeToSystemTime(t).dayOfWeek + 6) % 7);
}

// The Monday that starts the week of t, as a day count, found by stepping back through the
// calendar.
std::int64_t mondayOf(FileTime t) {
    std::int64_t day = dayOf(t);
    while (weekdayBit(static_cast<FileTime>(day) * kTicksPerDay) != kMon) {
        --day;
    }
    return day;
}

FileTime slowWeekly(const StorageItem& e, FileTime r) {
    const FileTime tod = ce::timeOfDay(e.eventTime);
    const int n = e.repeatWeeks;
    // Within N weeks of R or of the start date, whichever is later, there is an active week.
    const std::int64_t last = std::max(dayOf(r), dayOf(e.startDate)) + 7 * n + 14;
    for (std::int64_t day = dayOf(r); day <= last; ++day) {
        const FileTime t = static_cast<FileTime>(day) * kTicksPerDay + tod;
        if (t <= r || (weekdayBit(t) & e.weekDays) == 0) {
            continue;
        }
        if (n > 1) {
            if (dayOf(t) < dayOf(e.startDate)) {
                continue;
            }
            const std::int64_t weeks = (mondayOf(t) - mondayOf(e.startDate)) / 7;
            if (weeks % n != 0) {
                continue;
            }
        }
        return t;
    }
    return ce::kNoTime;
}

FileTime slowEveryNDays(const StorageItem& e, FileTime r) {
    const FileTime tod = ce::timeOfDay(e.eventTime);
    if (e.repeatDays == 1) {
        for (std::int64_t day = dayOf(r);; ++day) {
            const FileTime t = static_cast<FileTime>(day) * kTicksPerDay + tod;
            if (t >= r) {
                return t;
            }
        }
    }
    for (FileTime t = static_cast<FileTime>(dayOf(e.startDate)) * kTicksPerDay + tod;;
         t += e.repeatDays * kTicksPerDay) {
        if (t >= r) {
            return t;
        }
    }
}

// Every day of the month that counts for the monthly rule, walked through the calendar.
int slowMonthlyDay(const StorageItem& e, int year, int month) {
    std::vector<int> days;  // days of the month, 1-based
    const int length = ce::daysInMonth(year, month);
    for (int d = 1; d <= length; ++d) {
        days.push_back(d);
    }
    auto matching = [&](unsigned mask) {
        std::vector<int> hits;
        for (int d : days) {
            if ((weekdayBit(at(year, month, d)) & mask) != 0) {
                hits.push_back(d);
            }
        }
        return hits;
    };
    auto pick = [](const std::vector<int>& hits, bool last, int nth) {
        if (hits.empty()) {
            return 0;
        }
        if (last) {
            return hits.back();
        }
        return nth >= 1 && nth <= static_cast<int>(hits.size()) ? hits[nth - 1] : 0;
    };
    switch (e.monthlyType) {
        case kByDay: {
            const int d = e.monthlyDay >= 1 ? e.monthlyDay : length + e.monthlyDay;
            return d >= 1 && d <= length ? d : 0;
        }
        case kByWeekday:
            return pick(matching(e.weekDay), e.weekOrdinal > 3, e.weekOrdinal + 1);
        case kByWorkday:
            return pick(matching(kMon | kTue | kWed | kThu | kFri), e.monthlyDay == 24,
                        e.monthlyDay);
        default:
            return pick(matching(kSat | kSun), e.monthlyDay == 24, e.monthlyDay);
    }
}

// The first date after R among R's month and the twelve months that follow it.
FileTime slowMonthly(const StorageItem& e, FileTime r) {
    const ce::SystemTime ref = ce::fileTimeToSystemTime(r);
    const FileTime tod = ce::timeOfDay(e.eventTime);
    for (int step = 0; step <= 12; ++step) {
        const int month = (ref.month - 1 + step) % 12 + 1;
        const int year = ref.year + (ref.month - 1 + step) / 12;
        if ((e.months >> (month - 1) & 1U) == 0) {
            continue;
        }
        const int day = slowMonthlyDay(e, year, month);
        if (day != 0 && at(year, month, day) + tod > r) {
            return at(year, month, day) + tod;
        }
    }
    return ce::kNoTime;
}

FileTime slowYearly(const StorageItem& e, FileTime r) {
    const ce::SystemTime date = ce::fileTimeToSystemTime(e.eventTime);
    const FileTime tod = ce::timeOfDay(e.eventTime);
    for (std::int64_t day = dayOf(r); day <= dayOf(r) + 366 * 9; ++day) {
        const FileTime t = static_cast<FileTime>(day) * kTicksPerDay + tod;
        const ce::SystemTime st = ce::fileTimeToSystemTime(t);
        if (st.month == date.month && st.day == date.day && t > r) {
            return t;
        }
    }
    return ce::kNoTime;
}

class RuleProperty : public testing::Test {
  protected:
    std::mt19937 rng{20090427};

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // A whole-minute time of day and a day between 2008 and 2012.
    FileTime randomTime() {
        const std::int64_t first = ce::daysFromCivil(2008, 1, 1);
        const std::int64_t last = ce::daysFromCivil(2012, 12, 31);
        const auto day = static_cast<FileTime>(uniform(0, static_cast<int>(last - first)) + first);
        return day * kTicksPerDay +
               static_cast<FileTime>(uniform(0, 24 * 60 - 1)) * ce::kTicksPerMinute;
    }

    // A reference that sometimes lies exactly on the event's time of day, where ties go wrong.
    FileTime randomReference(const StorageItem& e) {
        const FileTime r = randomTime();
        if (uniform(0, 3) == 0) {
            return ce::startOfDay(r) + ce::timeOfDay(e.eventTime);
        }
        return r + static_cast<FileTime>(uniform(0, 59)) * ce::kTicksPerSecond;
    }

    template <typename Make, typename Slow>
    void check(Make make, Slow slow) {
        for (int i = 0; i < kCasesPerRule; ++i) {
            const StorageItem e = make();
            const FileTime r = randomReference(e);
            const FileTime expected = slow(e, r);
            ASSERT_EQ(occurrenceCandidate(e, r), expected)
                << "case " << i << ": reference " << describe(r) << ", event at "
                << describe(e.eventTime) << ", start " << describe(e.startDate) << ", expected "
                << describe(expected) << ", got " << describe(occurrenceCandidate(e, r));
        }
    }
};

TEST_F(RuleProperty, WeeklyMatchesDayByDaySearch) {
    check(
        [&] {
            StorageItem e = weekly(static_cast<std::uint32_t>(uniform(1, 127)),
                                   static_cast<std::uint16_t>(uniform(1, 10)), randomTime());
            e.eventTime = randomTime();
            return e;
        },
        slowWeekly);
}

TEST_F(RuleProperty, EveryNDaysMatchesDayByDaySearch) {
    check(
        [&] {
            StorageItem e = everyNDays(static_cast<std::uint16_t>(uniform(1, 31)), randomTime());
            e.eventTime = randomTime();
            return e;
        },
        slowEveryNDays);
}

TEST_F(RuleProperty, MonthlyMatchesDayByDaySearch) {
    check(
        [&] {
            const auto type = static_cast<MonthlyType>(uniform(0, 3));
            int day = 1;
            switch (type) {
                case kByDay:
                    day = uniform(-3, 31);
                    break;
                case kByWorkday:
                    day = uniform(1, 24);
                    break;
                default:
                    day = uniform(0, 3) == 0 ? 24 : uniform(1, 10);
                    break;
            }
            // Few months set make the search cross the year; all set keep it short.
            const std::uint32_t months = uniform(0, 1) == 0
                                             ? 1U << uniform(0, 11)
                                             : static_cast<std::uint32_t>(uniform(1, 4095));
            StorageItem e = monthly(type, day, uniform(0, 4), 1U << uniform(0, 6), months);
            e.eventTime = randomTime();
            return e;
        },
        slowMonthly);
}

TEST_F(RuleProperty, YearlyMatchesDayByDaySearch) {
    check(
        [&] {
            // Leap days often: they are the case with a gap of years.
            if (uniform(0, 2) == 0) {
                return yearly(at(uniform(1996, 2012) / 4 * 4, 2, 29, uniform(0, 23)));
            }
            return yearly(randomTime());
        },
        slowYearly);
}

}  // namespace
}  // namespace orlavo
