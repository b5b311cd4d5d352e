// Calendar times written with locale pictures.
#include "core/date_time_text.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"

namespace orlavo {
namespace {

// Tuesday 3 March 2026, 07:05:09, and Sunday 20 December 2009, 00:30:00 and 13:45:00.
constexpr ce::SystemTime kMorning{2026, 3, 2, 3, 7, 5, 9, 0};
// Hour 0 exercises the 12-hour forms, where it must print as 12.
constexpr ce::SystemTime kMidnight{2009, 12, 0, 20, 0, 30, 0, 0};
// Hour 13 prints as 1 in the 12-hour forms and takes the afternoon designator.
constexpr ce::SystemTime kAfternoon{2009, 12, 0, 20, 13, 45, 0, 0};

// One picture row; both views point at string literals, which outlive the test.
struct PictureCase {
    ce::SystemTime time;
    std::u16string_view picture;
    std::u16string_view expected;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << ce::toUtf8(c.picture);
}

class DatePictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DatePictureTest, Writes) {
    EXPECT_EQ(ce::toUtf8(formatDatePicture(GetParam().time, GetParam().picture)),
              ce::toUtf8(GetParam().expected));
}

// In date pictures, d and M print without padding and dd and MM with two digits, while ddd and MMM
// give short names and dddd and MMMM full ones. yy gives the last two digits of the year. Text in
// single quotes is copied, and letters the date writer does not handle are copied as they are.
// Rows are named by index because pictures hold characters that gtest does not allow in test
// names.
INSTANTIATE_TEST_SUITE_P(
    Pictures, DatePictureTest,
    ::testing::Values(PictureCase{kMorning, u"M/d/yyyy", u"3/3/2026"},
                      PictureCase{kMorning, u"MM/dd/yy", u"03/03/26"},
                      PictureCase{kMorning, u"dd.MM.yyyy", u"03.03.2026"},
                      PictureCase{kMorning, u"yyyy-MM-dd", u"2026-03-03"},
                      PictureCase{kMidnight, u"d/M/y", u"20/12/9"},  // y: no leading zero
                      PictureCase{kMorning, u"dddd, MMMM d", u"Tuesday, March 3"},
                      PictureCase{kMidnight, u"ddd d MMM", u"Sun 20 Dec"},
                      PictureCase{kMorning, u"d 'de' MMMM", u"3 de March"},  // quoted text
                      PictureCase{kMorning, u"d''M", u"3'3"},                // '' is one quote
                      PictureCase{kMorning, u"'it''s' d", u"it's 3"},
                      PictureCase{kMorning, u"d h:m", u"3 h:m"},  // time letters are copied
                      PictureCase{kMorning, u"", u""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

class TimePictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(TimePictureTest, Writes) {
    EXPECT_EQ(ce::toUtf8(formatTimePicture(GetParam().time, GetParam().picture)),
              ce::toUtf8(GetParam().expected));
}

// In time pictures, h is the 12-hour clock and H the 24-hour one, and doubled letters pad to two
// digits. tt writes the whole designator and t only its first character.
INSTANTIATE_TEST_SUITE_P(
    Pictures, TimePictureTest,
    ::testing::Values(PictureCase{kMorning, u"h:mm:ss tt", u"7:05:09 AM"},
                      PictureCase{kMorning, u"h:mm tt", u"7:05 AM"},
                      PictureCase{kMidnight, u"h:mm tt", u"12:30 AM"},  // hour 0 is 12
                      PictureCase{kAfternoon, u"hh:mm t", u"01:45 P"},
                      PictureCase{kAfternoon, u"H:mm", u"13:45"},
                      PictureCase{kMorning, u"HH:mm:ss", u"07:05:09"},
                      PictureCase{kMorning, u"H 'Uhr' m", u"7 Uhr 5"},
                      PictureCase{kMorning, u"m:s", u"5:9"},
                      PictureCase{kMorning, u"h:mm d", u"7:05 d"}),  // date letters are copied
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A CalendarWords argument supplies the designators in place of AM and PM. With an empty pm, t
// writes nothing and the blank before it stays.
TEST(TimePicture, TheLocaleDesignatorsAreUsed) {
    CalendarWords words;
    words.am = u"vorm.";
    words.pm = u"nachm.";
    EXPECT_EQ(formatTimePicture(kMorning, u"h:mm tt", words), u"7:05 vorm.");
    EXPECT_EQ(formatTimePicture(kAfternoon, u"h:mm tt", words), u"1:45 nachm.");
    words.pm.clear();
    EXPECT_EQ(formatTimePicture(kAfternoon, u"h:mm t", words), u"1:45 ");
}

}  // namespace
}  // namespace orlavo
