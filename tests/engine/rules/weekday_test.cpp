// The two weekday numberings and the record's weekday masks: the conversion for every day both
// ways and against the calendar, and masks built, read and walked.
#include "core/weekday.h"

#include <gtest/gtest.h>

#include "event_builders.h"

namespace orlavo {
namespace {

// One weekday in both numberings: the platform's counts Sunday as 0 through Saturday as 6, and the
// record's counts Monday as 0 through Sunday as 6 and stores the day as the bit at that index, so
// Sunday is number 0, index 6 and bit 64.
struct DayCase {
    ce::SystemWeekday platform;
    int platformNumber;  // SystemTime::dayOfWeek
    Weekday record;
    int recordIndex;
    std::uint32_t recordBit;  // the value of `weekDay` for the day
};

// The same day in both numberings.
constexpr DayCase kDays[] = {
    {ce::SystemWeekday::kSunday, 0, Weekday::kSunday, 6, 64},
    {ce::SystemWeekday::kMonday, 1, Weekday::kMonday, 0, 1},
    {ce::SystemWeekday::kTuesday, 2, Weekday::kTuesday, 1, 2},
    {ce::SystemWeekday::kWednesday, 3, Weekday::kWednesday, 2, 4},
    {ce::SystemWeekday::kThursday, 4, Weekday::kThursday, 3, 8},
    {ce::SystemWeekday::kFriday, 5, Weekday::kFriday, 4, 16},
    {ce::SystemWeekday::kSaturday, 6, Weekday::kSaturday, 5, 32},
};

// Each row checks that the platform enum value equals its SystemTime number, that the record index
// and the single-day mask match the row, and that the conversion gives the same pair in both
// directions; SCOPED_TRACE tags any failure with the platform number.
TEST(Weekday, EveryDayConvertsBothWays) {
    for (const DayCase& c : kDays) {
        SCOPED_TRACE(c.platformNumber);
        EXPECT_EQ(static_cast<int>(c.platform), c.platformNumber);
        EXPECT_EQ(weekdayIndex(c.record), c.recordIndex);
        EXPECT_EQ(toWeekday(c.platform), c.record);
        EXPECT_EQ(toSystemWeekday(c.record), c.platform);
        EXPECT_EQ(WeekdayMask::of(c.record).bits(), c.recordBit);
    }
}

// A week of days from Monday 27 April 2009: the platform's calendar and the rules' day count name
// the same weekday.
TEST(Weekday, BothNumberingsFollowTheCalendar) {
    const ce::FileTime monday = test::at(2009, 4, 27);
    for (int offset = 0; offset < 7; ++offset) {
        const ce::FileTime time = monday + static_cast<ce::FileTime>(offset) * ce::kTicksPerDay;
        // Whole days since the tick epoch, the form the rules count in; offset 0 must come out
        // Monday because kWeekdays is ordered Monday first.
        const auto dayCount = static_cast<std::int64_t>(time / ce::kTicksPerDay);
        const Weekday ruleDay = weekdayOfDay(dayCount);
        EXPECT_EQ(ruleDay, kWeekdays[offset]);
        EXPECT_EQ(toWeekday(ce::weekdayOf(time)), ruleDay);
        EXPECT_EQ(ce::fileTimeToSystemTime(time).dayOfWeek,
                  static_cast<std::uint16_t>(toSystemWeekday(ruleDay)));
    }
}

// Adding or subtracting days wraps modulo seven, so Friday plus 10 is Friday plus 3, which is
// Monday, and Tuesday minus 9 is Tuesday minus 2, which is Sunday; daysUntil counts forward from
// the first day to the second and stays within 0..6, Saturday to Monday being 2 and Monday to
// Saturday 5.
TEST(Weekday, StepsWrapAroundTheWeek) {
    EXPECT_EQ(Weekday::kSunday + 1, Weekday::kMonday);
    EXPECT_EQ(Weekday::kMonday - 1, Weekday::kSunday);
    EXPECT_EQ(Weekday::kFriday + 10, Weekday::kMonday);
    EXPECT_EQ(Weekday::kTuesday - 9, Weekday::kSunday);
    EXPECT_EQ(Weekday::kWednesday + -3, Weekday::kSunday);
    EXPECT_EQ(daysUntil(Weekday::kSaturday, Weekday::kMonday), 2);
    EXPECT_EQ(daysUntil(Weekday::kMonday, Weekday::kSaturday), 5);
    EXPECT_EQ(daysUntil(Weekday::kThursday, Weekday::kThursday), 0);
}

TEST(WeekdayMask, EveryMaskRoundTripsThroughItsBitsAndItsDays) {
    // Counting up to 0x1FF covers every set of the seven days plus the two bits above Sunday,
    // which fromBits must drop.
    for (std::uint32_t bits = 0; bits < 0x200; ++bits) {
        const WeekdayMask mask = WeekdayMask::fromBits(bits);
        // Bits above Sunday are no days.
        EXPECT_EQ(mask.bits(), bits & 0x7F) << bits;

        WeekdayMask rebuilt;
        int count = 0;
        for (const Weekday day : kWeekdays) {
            const bool chosen = (bits >> weekdayIndex(day) & 1) != 0;
            EXPECT_EQ(mask.test(day), chosen) << bits;
            if (chosen) {
                rebuilt.set(day);
                ++count;
            }
        }
        EXPECT_EQ(rebuilt, mask) << bits;
        EXPECT_EQ(mask.count(), count) << bits;
        EXPECT_EQ(mask.empty(), count == 0) << bits;
    }
}

TEST(WeekdayMask, FirstFromFindsTheNextChosenDayOfTheWeek) {
    for (std::uint32_t bits = 0; bits < 0x80; ++bits) {
        const WeekdayMask mask = WeekdayMask::fromBits(bits);
        for (const Weekday from : kWeekdays) {
            std::optional<Weekday> expected;
            // The expected day is the first chosen one at or after `from`, searching up to Sunday;
            // the search does not wrap into the next week, so a Monday-only mask seen from Tuesday
            // gives nothing.
            for (int i = weekdayIndex(from); i < kDaysPerWeek && !expected; ++i) {
                if ((bits >> i & 1) != 0) expected = kWeekdays[i];
            }
            EXPECT_EQ(mask.firstFrom(from), expected) << bits << " from " << weekdayIndex(from);
        }
        EXPECT_EQ(mask.first(), mask.firstFrom(Weekday::kMonday));
    }
}

TEST(WeekdayMask, NamedSets) {
    EXPECT_EQ(WeekdayMask::all().bits(), 127);
    EXPECT_EQ(WeekdayMask::workdays(), WeekdayMask::fromBits(test::kMon | test::kTue | test::kWed |
                                                             test::kThu | test::kFri));
    EXPECT_EQ(WeekdayMask::weekendDays(), WeekdayMask::fromBits(test::kSat | test::kSun));
}

}  // namespace
}  // namespace orlavo
