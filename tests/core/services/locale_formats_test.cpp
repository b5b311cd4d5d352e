/*
 * Checks the variants deriveLocaleFormats builds from a locale's short-date and time pictures: the
 * date without its year, the date with a two-digit year, and the time without seconds, with the
 * originals passed through. Parameterized rows cover the date and time pictures separately. A
 * fixed test checks the length limit, and a last table checks trim.
 */
#include "core/locale_formats.h"

#include <gtest/gtest.h>

#include <string>

#include "core/trim.h"
#include "platform/base/text.h"

namespace orlavo {
namespace {

// One date row: the short-date picture and the two variants expected from it.
struct DateCase {
    std::u16string shortDate;
    std::u16string withoutYear;
    std::u16string twoDigitYear;
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << ce::toUtf8(c.shortDate);
}

class DateFormats : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormats, DerivesWithoutYearAndTwoDigitYear) {
    const DateCase& c = GetParam();
    const LocaleFormats formats = deriveLocaleFormats(c.shortDate, u"H:mm:ss");
    EXPECT_EQ(ce::toUtf8(formats.shortDate), ce::toUtf8(c.shortDate));
    EXPECT_EQ(ce::toUtf8(formats.shortDateWithoutYear), ce::toUtf8(c.withoutYear));
    EXPECT_EQ(ce::toUtf8(formats.shortDateTwoDigitYear), ce::toUtf8(c.twoDigitYear));
}

// A year at the end is dropped together with the separator before it. A leading or inner year is
// overwritten by blanks of its own width, so the rest keeps its place, and yyyy becomes yy in the
// two-digit form. In yyyy. MM. dd. the trailing dot also leaves the yearless form, and in the 'r.'
// row the two-digit form ends at the year. A picture without a year is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Locales, DateFormats,
    ::testing::Values(DateCase{u"dd.MM.yyyy", u"dd.MM", u"dd.MM.yy"},
                      DateCase{u"yyyy/MM/dd", u"    /MM/dd", u"yy/MM/dd"},
                      DateCase{u"M/d/yy", u"M/d", u"M/d/yy"},
                      DateCase{u"d-MMM-yyyy", u"d-MMM", u"d-MMM-yy"},
                      DateCase{u"yyyy. MM. dd.", u"    . MM. dd", u"yy. MM. dd."},
                      DateCase{u"d.M.yyyy 'r.'", u"d.M.     'r.'", u"d.M.yy"},
                      // A leading short year is already two digits and is kept.
                      DateCase{u"yy/MM/dd", u"  /MM/dd", u"yy/MM/dd"},
                      DateCase{u"dd/MM", u"dd/MM", u"dd/MM"}, DateCase{u"", u"", u""}));

struct TimeCase {
    std::u16string time;
    std::u16string withoutSeconds;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << ce::toUtf8(c.time);
}

class TimeFormats : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeFormats, DropsSecondsWithTheirSeparator) {
    const TimeCase& c = GetParam();
    const LocaleFormats formats = deriveLocaleFormats(u"dd.MM.yyyy", c.time);
    EXPECT_EQ(ce::toUtf8(formats.timeWithSeconds), ce::toUtf8(c.time));
    EXPECT_EQ(ce::toUtf8(formats.timeWithoutSeconds), ce::toUtf8(c.withoutSeconds));
}

// The seconds field goes with the separator before it, text after it such as tt stays, and a
// picture holding only seconds becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Locales, TimeFormats,
    ::testing::Values(TimeCase{u"H:mm:ss", u"H:mm"}, TimeCase{u"h:mm:ss tt", u"h:mm tt"},
                      TimeCase{u"HH.mm.s", u"HH.mm"}, TimeCase{u"tt h:mm:ss", u"tt h:mm"},
                      TimeCase{u"ss", u""}, TimeCase{u"H:mm", u"H:mm"}, TimeCase{u"", u""}));

// A picture of kMaxLocaleFormatChars is kept. One character more leaves every field of the result
// empty, the derived ones included.
TEST(LocaleFormats, UnreadableLocaleFormatsStayEmpty) {
    const std::u16string longest(kMaxLocaleFormatChars, u'd');
    const std::u16string tooLong(kMaxLocaleFormatChars + 1, u'd');
    LocaleFormats formats = deriveLocaleFormats(longest, longest);
    EXPECT_EQ(formats.shortDate, longest);
    EXPECT_EQ(formats.timeWithSeconds, longest);

    formats = deriveLocaleFormats(tooLong, tooLong);
    EXPECT_EQ(formats.shortDate, u"");
    EXPECT_EQ(formats.shortDateWithoutYear, u"");
    EXPECT_EQ(formats.shortDateTwoDigitYear, u"");
    EXPECT_EQ(formats.timeWithSeconds, u"");
    EXPECT_EQ(formats.timeWithoutSeconds, u"");
}

// Only the space character is trimmed, from both ends; tabs are kept even where spaces surround
// them.
TEST(Trim, RemovesBlanksOnlyAtBothEnds) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"  text  ", u"text"},
        {u"text", u"text"},
        {u"   ", u""},
        {u"", u""},
        {u" a b ", u"a b"},
        {u"\ttab\t", u"\ttab\t"},
        {u" \tmixed\t ", u"\tmixed\t"},
        {u"lead only   ", u"lead only"},
    };
    for (const auto& [input, expected] : cases) {
        std::u16string text = input;
        trim(text);
        EXPECT_EQ(ce::toUtf8(text), ce::toUtf8(expected)) << "input '" << ce::toUtf8(input) << "'";
    }
}

}  // namespace
}  // namespace orlavo
