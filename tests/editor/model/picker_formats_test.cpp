// The pickers' formats for the locales whose pictures differ most, and their Qt translation.
#include "editor/model/picker_formats.h"

#include <gtest/gtest.h>

namespace orlavo::editor {
namespace {

// Each row gives a locale's short-date picture, the two pictures the pickers derive from it, and
// those two after toQtDisplayFormat. The day-month picture drops the year together with one
// separator next to it. "M/d/yy" keeps its two-digit year, while "d-MMM-yy" and "MMM/d/y/" get
// "yyyy".
TEST(PickerFormats, DatePicturesPerLocale) {
    struct Case {
        std::u16string shortDate, date, dayMonth, qtDate, qtDayMonth;
    };
    const Case cases[] = {
        {u"dd.MM.yyyy", u"dd.MM.yyyy", u"dd.MM", u"dd.MM.yyyy", u"dd.MM"},
        {u"yyyy/MM/dd", u"yyyy/MM/dd", u"MM/dd", u"yyyy/MM/dd", u"MM/dd"},
        {u"M/d/yy", u"M/d/yy", u"M/d", u"M/d/yy", u"M/d"},
        {u"d MMM yyyy", u"d MMM yyyy", u"d MMM", u"d MMM yyyy", u"d MMM"},
        {u"d-MMM-yy", u"d-MMM-yyyy", u"d-MMM", u"d-MMM-yyyy", u"d-MMM"},
        {u"MMM/d/y/", u"MMM/d/yyyy", u"MMM/d/", u"MMM/d/yyyy", u"MMM/d/"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE wants a narrow string, and copying each char16_t into a char is enough for
        // these ASCII pictures to name the failing row.
        SCOPED_TRACE(std::string(c.shortDate.begin(), c.shortDate.end()));
        EXPECT_EQ(pickerDatePicture(c.shortDate), c.date);
        EXPECT_EQ(pickerDayMonthPicture(c.shortDate), c.dayMonth);
        EXPECT_EQ(toQtDisplayFormat(pickerDatePicture(c.shortDate)), c.qtDate);
        EXPECT_EQ(toQtDisplayFormat(pickerDayMonthPicture(c.shortDate)), c.qtDayMonth);
    }
}

// The seconds field goes together with the separator before it, and a picture without seconds
// passes unchanged; in Qt's notation "tt" comes out as "AP".
TEST(PickerFormats, TimePicturesLoseTheirSeconds) {
    struct Case {
        std::u16string picture, time, qt;
    };
    const Case cases[] = {
        {u"H:mm:ss", u"H:mm", u"H:mm"},
        {u"h:mm:ss tt", u"h:mm tt", u"h:mm AP"},
        {u"HH:mm", u"HH:mm", u"HH:mm"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pickerTimePicture(c.picture), c.time);
        EXPECT_EQ(toQtDisplayFormat(pickerTimePicture(c.picture)), c.qt);
    }
}

TEST(PickerFormats, LiteralTextStaysLiteralInQt) {
    // Windows copies letters that are no field; Qt would read "a", "t" or "z" as fields.
    EXPECT_EQ(toQtDisplayFormat(u"d 'de' MMMM"), u"d' de 'MMMM");
    EXPECT_EQ(toQtDisplayFormat(u"H 'h' mm"), u"H' h 'mm");
    // The run of quotes passes through as it stands, and the letter after it gets a closing quote
    // of its own.
    EXPECT_EQ(toQtDisplayFormat(u"dd'''a"), u"dd'''a'");
    // A letter that is no field is put into quotes together with the blank before it.
    EXPECT_EQ(toQtDisplayFormat(u"yyyy z"), u"yyyy' z'");
    // A single "y" comes out as "yy"; nothing else in the picture changes.
    EXPECT_EQ(toQtDisplayFormat(u"y.M.d"), u"yy.M.d");
}

}  // namespace
}  // namespace orlavo::editor
