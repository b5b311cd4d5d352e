// The occurrence rules against the worked examples, all seen from Monday 27 April 2009 10:30:15.
#include "engine/occurrence_rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "event_builders.h"

namespace orlavo {
namespace {

using namespace orlavo::test;

struct RuleCase {
    std::string name;
    StorageItem event;
    ce::FileTime expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class OccurrenceTable : public testing::TestWithParam<RuleCase> {};

TEST_P(OccurrenceTable, CandidateAfterReference) {
    const RuleCase& c = GetParam();
    const ce::FileTime got = occurrenceCandidate(c.event, kReference);
    EXPECT_EQ(got, c.expected) << "got " << describe(got) << ", expected " << describe(c.expected);
}

const ce::FileTime kNone = ce::kNoTime;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, OccurrenceTable,
    testing::Values(
        RuleCase{"Once_PastAnswersEventTime", single(kOnce, at(2009, 4, 20, 9)),
                 at(2009, 4, 20, 9)},
        RuleCase{"Next24Hours_AnswersEventTime", single(kNext24Hours, at(2009, 4, 28, 8)),
                 at(2009, 4, 28, 8)},
        RuleCase{"Weekly_Monday", weekly(kMon, 1, at(2009, 4, 1, 9)), at(2009, 5, 4, 9)},
        RuleCase{"Weekly_Monday_At1100", weekly(kMon, 1, at(2009, 4, 1, 11), 11),
                 at(2009, 4, 27, 11)},
        RuleCase{"Weekly_Monday_EveryWeekIgnoresStartDate", weekly(kMon, 1, at(2009, 5, 11, 9)),
                 at(2009, 5, 4, 9)},
        RuleCase{"Weekly_Every2_From13April_Monday", weekly(kMon, 2, at(2009, 4, 13, 9)),
                 at(2009, 5, 11, 9)},
        RuleCase{"Weekly_Every2_From13April_MondayFriday",
                 weekly(kMon | kFri, 2, at(2009, 4, 13, 9)), at(2009, 5, 1, 9)},
        RuleCase{"Weekly_Every2_From6May_Tuesday", weekly(kTue, 2, at(2009, 5, 6, 9)),
                 at(2009, 5, 19, 9)},
        RuleCase{"Weekly_Every2_From6May_MondayWednesday",
                 weekly(kMon | kWed, 2, at(2009, 5, 6, 9)), at(2009, 5, 6, 9)},
        RuleCase{"Weekly_NoDays", weekly(0, 1, at(2009, 4, 1, 9)), kNone},
        RuleCase{"Every3Days_From10April", everyNDays(3, at(2009, 4, 10), 9, 15, 30),
                 at(2009, 4, 28, 9, 15, 30)},
        RuleCase{"Every3Days_From10May", everyNDays(3, at(2009, 5, 10), 9, 15, 30),
                 at(2009, 5, 10, 9, 15, 30)},
        RuleCase{"EveryDay_At1100_StartDateIgnored", everyNDays(1, at(2009, 5, 10), 11),
                 at(2009, 4, 27, 11)},
        RuleCase{"EveryDay_At0900_StartDateIgnored", everyNDays(1, at(2009, 5, 10), 9),
                 at(2009, 4, 28, 9)},
        RuleCase{"Monthly_Day31", monthly(kByDay, 31), at(2009, 5, 31, 9)},
        RuleCase{"Monthly_LastDay", monthly(kByDay, 0), at(2009, 4, 30, 9)},
        RuleCase{"Monthly_DayBeforeLast", monthly(kByDay, -1), at(2009, 4, 29, 9)},
        RuleCase{"Monthly_ThreeBeforeLast", monthly(kByDay, -3), at(2009, 5, 28, 9)},
        RuleCase{"Monthly_FourthTuesday", monthly(kByWeekday, 0, 3, kTue), at(2009, 4, 28, 9)},
        RuleCase{"Monthly_LastMonday_AprilOnly", monthly(kByWeekday, 0, 4, kMon, 1U << 3),
                 at(2010, 4, 26, 9)},
        RuleCase{"Monthly_FirstWednesday_AprilOnly", monthly(kByWeekday, 0, 0, kWed, 1U << 3),
                 at(2010, 4, 7, 9)},
        RuleCase{"Monthly_20thWorkday", monthly(kByWorkday, 20), at(2009, 4, 28, 9)},
        RuleCase{"Monthly_23rdWorkday", monthly(kByWorkday, 23), at(2009, 7, 31, 9)},
        RuleCase{"Monthly_LastWeekendDay", monthly(kByWeekendDay, 24), at(2009, 5, 31, 9)},
        RuleCase{"Monthly_Day30_FebruaryOnly", monthly(kByDay, 30, 0, kMon, 1U << 1), kNone},
        RuleCase{"Monthly_NoMonths", monthly(kByDay, 1, 0, kMon, 0), kNone},
        RuleCase{"Yearly_29February", yearly(at(2008, 2, 29, 9)), at(2012, 2, 29, 9)},
        RuleCase{"Yearly_PassedThisYear", yearly(at(2001, 4, 27, 9)), at(2010, 4, 27, 9)},
        RuleCase{"UnassignedCode16", single(16, at(2009, 5, 1, 9)), kNone}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// R on the occurrence itself must not lose it: the rules that look strictly after R find the next
// one, and every N days, which looks at or after R, answers R itself.
TEST(OccurrenceRules, ReferenceExactlyOnAnOccurrence) {
    const ce::FileTime monday0900 = at(2009, 4, 27, 9);
    EXPECT_EQ(occurrenceCandidate(weekly(kMon, 1, at(2009, 4, 1)), monday0900), at(2009, 5, 4, 9));
    EXPECT_EQ(occurrenceCandidate(weekly(kMon, 2, at(2009, 4, 13)), monday0900),
              at(2009, 5, 11, 9));
    EXPECT_EQ(occurrenceCandidate(monthly(kByDay, 27), monday0900), at(2009, 5, 27, 9));
    EXPECT_EQ(occurrenceCandidate(yearly(at(2000, 4, 27, 9)), monday0900), at(2010, 4, 27, 9));
    EXPECT_EQ(occurrenceCandidate(everyNDays(3, at(2009, 4, 21)), monday0900), monday0900);
    EXPECT_EQ(occurrenceCandidate(everyNDays(1, at(2009, 4, 21)), monday0900), monday0900);
    // Strictly after R, every N days moves on too.
    EXPECT_EQ(occurrenceAfter(everyNDays(3, at(2009, 4, 21)), monday0900), at(2009, 4, 30, 9));
    EXPECT_EQ(occurrenceAfter(everyNDays(1, at(2009, 4, 21)), monday0900), at(2009, 4, 28, 9));
}

// R's own month is looked at for the following year too, when its date has passed or does not exist
// this year; further ahead than that twelfth month nothing is found.
TEST(OccurrenceRules, MonthlyLooksTwelveMonthsAhead) {
    const StorageItem leapDay = monthly(kByDay, 29, 0, kMon, 1U << 1);  // 29th, February only
    EXPECT_EQ(occurrenceCandidate(leapDay, at(2011, 2, 10)), at(2012, 2, 29, 9));
    EXPECT_EQ(occurrenceCandidate(leapDay, at(2011, 3, 10)), at(2012, 2, 29, 9));
    EXPECT_EQ(occurrenceCandidate(leapDay, at(2010, 2, 10)), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(leapDay, at(2010, 3, 10)), ce::kNoTime);
    // July 2009 has 23 workdays, July 2010 only 22.
    const StorageItem workday23 = monthly(kByWorkday, 23, 0, kMon, 1U << 6);
    EXPECT_EQ(occurrenceCandidate(workday23, at(2009, 7, 31, 10)), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(workday23, at(2008, 7, 31, 10)), at(2009, 7, 31, 9));
}

// The time of day is read to the millisecond, and every N days to the second; finer ticks of
// `eventTime` never move an occurrence.
TEST(OccurrenceRules, TimeOfDayPrecision) {
    StorageItem w = weekly(kTue, 1, at(2009, 4, 1));
    w.eventTime += 1234 * 10'000 + 7;  // 1.234 s and 7 ticks past 09:00
    EXPECT_EQ(occurrenceCandidate(w, kReference), at(2009, 4, 28, 9) + 1234 * 10'000);
    StorageItem d = everyNDays(2, at(2009, 4, 27));
    d.eventTime += 1234 * 10'000 + 7;
    EXPECT_EQ(occurrenceCandidate(d, kReference), at(2009, 4, 29, 9) + ce::kTicksPerSecond);
}

// Values no editor writes but a damaged store may hold: no crash, no date that does not exist.
TEST(OccurrenceRules, OutOfRangeFieldsYieldNoneOrAreBounded) {
    EXPECT_EQ(occurrenceCandidate(everyNDays(0, at(2009, 4, 1)), kReference), at(2009, 4, 28, 9));
    EXPECT_EQ(occurrenceCandidate(weekly(kMon, 0, at(2009, 4, 1)), kReference), at(2009, 5, 4, 9));
    EXPECT_EQ(occurrenceCandidate(monthly(kByDay, 32), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(kByDay, -40), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(kByDay, INT32_MIN), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(kByWorkday, INT32_MAX), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(kByWorkday, 0), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(kByWeekendDay, 11), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(kByWeekday, 0, 0, 0), kReference), ce::kNoTime);
    EXPECT_EQ(occurrenceCandidate(monthly(static_cast<MonthlyType>(9), 1), kReference),
              ce::kNoTime);
    // Any ordinal but 0..3 is the last match.
    EXPECT_EQ(occurrenceCandidate(monthly(kByWeekday, 0, -1, kTue), kReference),
              at(2009, 4, 28, 9));
}

// Near the end of representable time nothing wraps round to an early date.
TEST(OccurrenceRules, EndOfTimeYieldsNone) {
    const ce::FileTime late = ce::kNoTime - ce::kTicksPerDay / 2;
    for (const StorageItem& e :
         {weekly(127, 1, at(2009, 4, 1)), everyNDays(1, at(2009, 4, 1)),
          everyNDays(5, at(2009, 4, 1)), monthly(kByDay, 1), yearly(at(2008, 2, 29, 9))}) {
        for (const ce::FileTime r : {late, ce::kNoTime, ~ce::FileTime{0}}) {
            EXPECT_EQ(occurrenceCandidate(e, r), ce::kNoTime) << e.occurrenceType << " at " << r;
            EXPECT_EQ(occurrenceAfter(e, r), ce::kNoTime) << e.occurrenceType << " at " << r;
        }
    }
}

}  // namespace
}  // namespace orlavo
