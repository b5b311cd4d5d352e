// The display formats of the schedule page's time and date pickers, derived from the locale's
// pictures, and their translation into Qt's date-time display formats.
#pragma once

#include <string>
#include <string_view>

namespace orlavo::editor {

// The time picker: the locale's time picture without its seconds.
std::u16string pickerTimePicture(std::u16string_view timePicture);

// The once and start-date pickers: the short date; one that names the month ("MMM") gets a
// four-digit year, its parts split and joined at the date separator (the first character of the
// picture that is no picture letter), without a trailing separator.
std::u16string pickerDatePicture(std::u16string_view shortDate);

// The yearly day-and-month picker: the short date without the year, and without the separator
// that joined the year to the rest, so that no blanks or dangling separator show ("yyyy/MM/dd"
// gives "MM/dd").
std::u16string pickerDayMonthPicture(std::u16string_view shortDate);

// A locale picture as a Qt display format: "d", "M", "H", "h", "m", "s" runs as they are, "y" as
// two or four digits, "t"/"tt" as the designator; quoted text and every other character shown
// literally (quoted where Qt would read it as a field).
std::u16string toQtDisplayFormat(std::u16string_view picture);

}  // namespace orlavo::editor
