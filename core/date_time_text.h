// A calendar time written with the locale's date and time pictures, as the platform's date and
// time formatting does: runs of "d", "M", "y" in a date picture and of "h", "H", "m", "s", "t" in a
// time picture stand for the fields; text in single quotes is copied ('' is one quote), and every
// other character is copied as it is. Letters of the other kind are copied too, so a date picture
// never shows a time field or the other way round.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/base/time.h"

namespace orlavo {

// The words of the pictures that name rather than number: day and month names for "ddd"/"dddd"
// and "MMM"/"MMMM", and the designators for "t"/"tt". English unless the caller has others.
struct CalendarWords {
    std::array<std::u16string, 7> dayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                           u"Thursday", u"Friday", u"Saturday"};
    std::array<std::u16string, 7> dayAbbreviations{u"Sun", u"Mon", u"Tue", u"Wed",
                                                   u"Thu", u"Fri", u"Sat"};
    std::array<std::u16string, 12> monthNames{u"January",   u"February", u"March",    u"April",
                                              u"May",       u"June",     u"July",     u"August",
                                              u"September", u"October",  u"November", u"December"};
    std::array<std::u16string, 12> monthAbbreviations{u"Jan", u"Feb", u"Mar", u"Apr",
                                                      u"May", u"Jun", u"Jul", u"Aug",
                                                      u"Sep", u"Oct", u"Nov", u"Dec"};
    std::u16string am = u"AM";
    std::u16string pm = u"PM";
};

// d day, dd two digits, ddd/dddd the weekday's short or full name; M, MM, MMM, MMMM the month;
// y the year in the century without a leading zero, yy two digits, yyy and longer four digits.
// An out-of-range day of week or month gives an empty name.
std::u16string formatDatePicture(const ce::SystemTime& time, std::u16string_view picture,
                                 const CalendarWords& words = {});

// h/hh the hour of 12 (12 for 0), H/HH of 24; m/mm minutes; s/ss seconds; t the designator's first
// character, tt (or longer) the whole designator. Doubled letters give two digits.
std::u16string formatTimePicture(const ce::SystemTime& time, std::u16string_view picture,
                                 const CalendarWords& words = {});

}  // namespace orlavo
