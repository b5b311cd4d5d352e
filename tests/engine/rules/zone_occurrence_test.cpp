// The occurrence rules work in local time; the device runs each occurrence at the instant its
// local time stands for in the device's zone: a time a spring-forward change skips at the end of
// the gap, a time a fall-back change repeats at its first instant. The expected instants are
// written by hand from the published change dates:
//   Europe/Berlin 2026: summer time 29 March 01:00 UTC to 25 October 01:00 UTC (+1, +2).
//   America/New_York 2026: 8 March 07:00 UTC to 1 November 06:00 UTC (-5, -4).
//   Australia/Lord_Howe 2026: +11 until 4 April 15:00 UTC, +10:30 until 3 October 15:30 UTC.
//   Asia/Tokyo: +9 all year.
#include <gtest/gtest.h>

#include "engine/occurrence_rules.h"
#include "event_builders.h"
#include "platform/store/time_zone.h"

namespace orlavo::test {
namespace {

// One occurrence around a zone change: the rule is asked for its local occurrence after
// `reference`, that local time is mapped to a UTC instant in `zone`, and the instant is mapped
// back to the local time the device would show.
struct ZoneOccurrenceCase {
    const char* name;
    const char* zone;
    StorageItem event;
    ce::FileTime reference;  // local
    ce::FileTime instant;    // UTC, by hand
    ce::FileTime runsAt;     // the device's local time at that instant, by hand
};

// Lets gtest name a failing case by its label instead of printing the struct's raw bytes.
void PrintTo(const ZoneOccurrenceCase& c, std::ostream* out) {
    *out << c.name;
}

// Every day at the given local time; the start date does not move an every-day rule, so any date
// serves.
StorageItem daily(int hour, int minute) {
    return everyNDays(1, at(2026, 1, 1), hour, minute);
}

// Keeps the rule but sets its time of day to 02:30, which on 29 March 2026 lies inside Berlin's
// skipped hour.
StorageItem at0230(StorageItem e) {
    e.eventTime = at(2009, 1, 1, 2, 30);
    return e;
}

class ZoneOccurrenceTest : public ::testing::TestWithParam<ZoneOccurrenceCase> {};

TEST_P(ZoneOccurrenceTest, RunsAtThePolicysInstant) {
    const ZoneOccurrenceCase& c = GetParam();
    // Zone data is loaded by name; ASSERT_TRUE stops the case with the loader's message instead of
    // going on to use an empty result.
    const auto zone = ce::TimeZone::load(c.zone);
    ASSERT_TRUE(zone) << zone.error().message();
    const ce::FileTime local = occurrenceCandidate(c.event, c.reference);
    // firstInstant resolves the local time: a time a spring-forward change skips becomes the
    // instant the gap ends, and a time a fall-back change repeats becomes the earlier of its two
    // instants. For Berlin, 02:30 on 29 March 2026 becomes 01:00 UTC, and 02:30 on 25 October 2026
    // exists at both 00:30 and 01:30 UTC, so 00:30 is chosen.
    const ce::FileTime instant = zone->firstInstant(local);
    // Comparing the described forms keeps a failure readable as dates rather than raw tick counts.
    EXPECT_EQ(describe(instant), describe(c.instant)) << "occurrence " << describe(local);
    // Mapping back shows what the device displays: a skipped time runs at the end of the gap,
    // 03:00 for Berlin's 02:30, while a repeated time reads the same as the occurrence.
    EXPECT_EQ(describe(zone->toLocal(instant)), describe(c.runsAt));
}

// Each zone gets its change days plus New Year and a leap day. Lord Howe checks a half-hour
// change: local 02:10 on 4 October 2026 is skipped as the clock goes from 02:00 to 02:30 at 15:30
// UTC. Tokyo, which has no change, checks that its fixed +9 offset is applied on its own. The
// generator uses each case's label as the test name.
INSTANTIATE_TEST_SUITE_P(
    ChangeDays, ZoneOccurrenceTest,
    ::testing::Values(
        // Berlin
        ZoneOccurrenceCase{"BerlinDailyInTheGap", "Europe/Berlin", daily(2, 30),
                           at(2026, 3, 28, 12), at(2026, 3, 29, 1), at(2026, 3, 29, 3)},
        ZoneOccurrenceCase{"BerlinDailyAfterTheGap", "Europe/Berlin", daily(2, 30),
                           at(2026, 3, 29, 3, 30), at(2026, 3, 30, 0, 30), at(2026, 3, 30, 2, 30)},
        ZoneOccurrenceCase{"BerlinDailyInTheRepeatedHour", "Europe/Berlin", daily(2, 30),
                           at(2026, 10, 24, 12), at(2026, 10, 25, 0, 30), at(2026, 10, 25, 2, 30)},
        ZoneOccurrenceCase{"BerlinDailyAfterTheRepeatedHour", "Europe/Berlin", daily(2, 30),
                           at(2026, 10, 25, 3), at(2026, 10, 26, 1, 30), at(2026, 10, 26, 2, 30)},
        ZoneOccurrenceCase{"BerlinOnceInTheRepeatedHour", "Europe/Berlin",
                           single(kOnce, at(2026, 10, 25, 2, 30)), at(2026, 10, 24, 12),
                           at(2026, 10, 25, 0, 30), at(2026, 10, 25, 2, 30)},
        ZoneOccurrenceCase{"BerlinWeeklyBeforeTheChange", "Europe/Berlin", weekly(kSun, 1, 0),
                           at(2026, 3, 21, 10), at(2026, 3, 22, 8), at(2026, 3, 22, 9)},
        ZoneOccurrenceCase{"BerlinWeeklyAcrossTheChange", "Europe/Berlin", weekly(kSun, 1, 0),
                           at(2026, 3, 22, 10), at(2026, 3, 29, 7), at(2026, 3, 29, 9)},
        ZoneOccurrenceCase{"BerlinLastSundayOfMarchInTheGap", "Europe/Berlin",
                           at0230(monthly(kByWeekday, 0, 4, kSun, 1u << 2)), at(2026, 3, 1),
                           at(2026, 3, 29, 1), at(2026, 3, 29, 3)},
        ZoneOccurrenceCase{"BerlinNewYear", "Europe/Berlin", yearly(at(2020, 1, 1)),
                           at(2026, 12, 31, 12), at(2026, 12, 31, 23), at(2027, 1, 1)},
        ZoneOccurrenceCase{"BerlinLeapDay", "Europe/Berlin", yearly(at(2024, 2, 29, 12)),
                           at(2026, 6, 1), at(2028, 2, 29, 11), at(2028, 2, 29, 12)},
        // New York
        ZoneOccurrenceCase{"NewYorkDailyInTheGap", "America/New_York", daily(2, 30),
                           at(2026, 3, 7, 12), at(2026, 3, 8, 7), at(2026, 3, 8, 3)},
        ZoneOccurrenceCase{"NewYorkDailyInTheRepeatedHour", "America/New_York", daily(1, 30),
                           at(2026, 10, 31, 12), at(2026, 11, 1, 5, 30), at(2026, 11, 1, 1, 30)},
        ZoneOccurrenceCase{"NewYorkWeeklyOnTheChangeDay", "America/New_York", weekly(kSun, 1, 0),
                           at(2026, 3, 1, 10), at(2026, 3, 8, 13), at(2026, 3, 8, 9)},
        ZoneOccurrenceCase{"NewYorkWeeklyTheWeekAfter", "America/New_York", weekly(kSun, 1, 0),
                           at(2026, 3, 8, 10), at(2026, 3, 15, 13), at(2026, 3, 15, 9)},
        ZoneOccurrenceCase{"NewYorkNewYear", "America/New_York", yearly(at(2020, 1, 1)),
                           at(2026, 12, 31, 12), at(2027, 1, 1, 5), at(2027, 1, 1)},
        ZoneOccurrenceCase{"NewYorkLeapDay", "America/New_York", yearly(at(2024, 2, 29, 9)),
                           at(2026, 6, 1), at(2028, 2, 29, 14), at(2028, 2, 29, 9)},
        // Lord Howe: a half-hour change
        ZoneOccurrenceCase{"LordHoweDailyInTheRepeatedHalfHour", "Australia/Lord_Howe",
                           daily(1, 45), at(2026, 4, 4, 12), at(2026, 4, 4, 14, 45),
                           at(2026, 4, 5, 1, 45)},
        ZoneOccurrenceCase{"LordHoweDailyInTheGap", "Australia/Lord_Howe", daily(2, 10),
                           at(2026, 10, 3, 12), at(2026, 10, 3, 15, 30), at(2026, 10, 4, 2, 30)},
        ZoneOccurrenceCase{"LordHoweNewYear", "Australia/Lord_Howe", yearly(at(2020, 1, 1)),
                           at(2026, 12, 31, 12), at(2026, 12, 31, 13), at(2027, 1, 1)},
        ZoneOccurrenceCase{"LordHoweLeapDay", "Australia/Lord_Howe", yearly(at(2024, 2, 29, 12)),
                           at(2026, 6, 1), at(2028, 2, 29, 1), at(2028, 2, 29, 12)},
        // Tokyo: no change
        ZoneOccurrenceCase{"TokyoDaily", "Asia/Tokyo", daily(2, 30), at(2026, 3, 28, 12),
                           at(2026, 3, 28, 17, 30), at(2026, 3, 29, 2, 30)},
        ZoneOccurrenceCase{"TokyoNewYear", "Asia/Tokyo", yearly(at(2020, 1, 1)),
                           at(2026, 12, 31, 12), at(2026, 12, 31, 15), at(2027, 1, 1)},
        ZoneOccurrenceCase{"TokyoLeapDay", "Asia/Tokyo", yearly(at(2024, 2, 29, 9)), at(2026, 6, 1),
                           at(2028, 2, 29), at(2028, 2, 29, 9)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orlavo::test
