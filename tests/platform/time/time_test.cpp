/*
 * Checks the calendar and text helpers. makeFileTime turns dates into FileTime ticks or refuses
 * them, and fileTimeToSystemTime and systemTimeToFileTime convert between ticks and dates and
 * back. weekdayOf and dayOfWeek give the day of the week, and the text helpers convert between
 * UTF-8 and UTF-16 and compare without case.
 */
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/base/time.h"

namespace {

TEST(FileTime, KnownValuesMatchTheArmingArgument) {
    // 28 April 2009 09:00 local time is the example the notification arguments use.
    EXPECT_EQ(ce::makeFileTime(2009, 4, 28, 9, 0, 0), 128853828000000000ULL);
    // The first moment of 1601 is tick 0, the start of the FileTime scale.
    EXPECT_EQ(ce::makeFileTime(1601, 1, 1), 0ULL);
}

TEST(FileTime, RoundTripsEveryDayAcrossCenturiesAndLeapYears) {
    // The years cover both kinds of century: 1900 and 2100 have no 29 February, while 2000 and
    // 2400 have one.
    for (int year : {1601, 1900, 2000, 2008, 2009, 2100, 2400, 30827}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= ce::daysInMonth(year, month); ++day) {
                // 23:59:58.999 checks that a time late in the day does not spill into the next
                // date when converted.
                const auto ft = ce::makeFileTime(year, month, day, 23, 59, 58, 999);
                ASSERT_TRUE(ft) << year << '-' << month << '-' << day;
                const ce::SystemTime st = ce::fileTimeToSystemTime(*ft);
                ASSERT_EQ(st.year, year);
                ASSERT_EQ(st.month, month);
                ASSERT_EQ(st.day, day);
                ASSERT_EQ(st.hour, 23);
                ASSERT_EQ(st.minute, 59);
                ASSERT_EQ(st.second, 58);
                ASSERT_EQ(st.milliseconds, 999);
                // Converting back must give the exact same ticks; both sides are optional values.
                ASSERT_EQ(ce::systemTimeToFileTime(st), ft);
            }
        }
    }
}

TEST(FileTime, DatesThatDoNotExistAreRefusedNotNormalised) {
    struct Case {
        int year, month, day, hour, minute;
    };
    // Each case is impossible: 29 February in a year without a leap day, 31 April, month 13 or 0,
    // day 0, hour 24, minute 60, and a date before 1601.
    for (const Case& c : {Case{2009, 2, 29, 0, 0}, Case{2100, 2, 29, 0, 0}, Case{2009, 4, 31, 0, 0},
                          Case{2009, 13, 1, 0, 0}, Case{2009, 0, 1, 0, 0}, Case{2009, 1, 0, 0, 0},
                          Case{2009, 1, 1, 24, 0}, Case{2009, 1, 1, 0, 60}, Case{1600, 12, 31, 0, 0}}) {
        EXPECT_FALSE(ce::makeFileTime(c.year, c.month, c.day, c.hour, c.minute))
            << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << ':' << c.minute;
    }
    // 2000 is a leap year because it is divisible by 400, so its 29 February is accepted.
    EXPECT_TRUE(ce::makeFileTime(2000, 2, 29));
}

TEST(FileTime, WeekdayFollowsTheCalendar) {
    // 27 April 2009 was a Monday; 1 January 1601 a Monday; 29 February 2000 a Tuesday.
    EXPECT_EQ(ce::weekdayOf(*ce::makeFileTime(2009, 4, 27, 10, 30, 15)),
              ce::SystemWeekday::kMonday);
    EXPECT_EQ(ce::weekdayOf(0), ce::SystemWeekday::kMonday);
    EXPECT_EQ(ce::fileTimeToSystemTime(*ce::makeFileTime(2000, 2, 29)).dayOfWeek, 2);
    // 3 May 2009 falls six days after the Monday above, a Sunday, so dayOfWeek counts Sunday as 0
    // and Tuesday as 2.
    EXPECT_EQ(ce::fileTimeToSystemTime(*ce::makeFileTime(2009, 5, 3)).dayOfWeek, 0);
}

TEST(Text, Utf16RoundTripAndCaseFolding) {
    const std::string utf8 = "Grüße \xF0\x9F\x93\xB1 +49-170";
    EXPECT_EQ(ce::toUtf8(ce::toUtf16(utf8)), utf8);
    // A byte that is not valid UTF-8 becomes U+FFFD, and a lone high surrogate becomes the UTF-8
    // form of the same replacement character.
    EXPECT_EQ(ce::toUtf16("\xFF"), u"\uFFFD");
    EXPECT_EQ(ce::toUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
    EXPECT_TRUE(ce::equalsIgnoreCase(u"Program Files\u00e9", u"PROGRAM FILES\u00c9"));
    EXPECT_FALSE(ce::equalsIgnoreCase(u"a", u"ab"));
}

}  // namespace
