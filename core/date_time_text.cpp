/*
 * Expands date and time pictures into text for a given system time. A shared walker copies literal
 * and quoted text and hands each run of one letter to a per-picture callback that writes the
 * field: the date callback knows d, M and y, the time callback h, H, m, s and t, and runs of any
 * other letter are copied unchanged. Names come from the caller's calendar words, and an index
 * past a name table gives an empty string.
 */
#include "core/date_time_text.h"

#include <cstddef>

namespace orlavo {

namespace {

std::u16string number(unsigned value, std::size_t minDigits) {
    std::u16string digits;
    // The do-while writes "0" for zero; padding then brings the digits up to minDigits, so 5 with
    // 2 gives "05", while 123 with 2 stays "123".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    while (digits.size() < minDigits) digits.insert(digits.begin(), u'0');
    return digits;
}

// Walks a picture: quoted text and characters that are no field letter are copied; each run of
// one field letter goes to `field(letter, count)`, which answers false for a letter it does not
// know (the run is then copied).
template <class Field>
std::u16string expand(std::u16string_view picture, Field field) {
    std::u16string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        // Two quotes outside quoted text stand for one quote, as they do inside it; a quoted run
        // with no closing quote lasts to the end of the picture.
        if (c == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'') {
            out += u'\'';
            i += 2;
            continue;
        }
        if (c == u'\'') {
            ++i;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        // A run takes every repeat of the same character, so "dddd" arrives as one run of 4, not
        // as "dd" twice.
        if (!field(out, c, run)) out.append(picture.substr(i, run));
        i += run;
    }
    return out;
}

template <std::size_t N>
const std::u16string& nameOf(const std::array<std::u16string, N>& names, std::size_t index) {
    static const std::u16string kNone;
    return index < N ? names[index] : kNone;
}

}  // namespace

std::u16string formatDatePicture(const ce::SystemTime& time, std::u16string_view picture,
                                 const CalendarWords& words) {
    return expand(picture, [&](std::u16string& out, char16_t letter, std::size_t run) {
        switch (letter) {
            case u'd':
                if (run <= 2) {
                    out += number(time.day, run);
                } else {
                    // Three d's give the abbreviation, four or more the full day name.
                    out += run == 3 ? nameOf(words.dayAbbreviations, time.dayOfWeek)
                                    : nameOf(words.dayNames, time.dayOfWeek);
                }
                return true;
            case u'M':
                if (run <= 2) {
                    out += number(time.month, run);
                } else {
                    // Month 1 becomes index 0; a month of 0 becomes index 12, which nameOf answers
                    // with the empty string unless the table holds more than 12 names.
                    const std::size_t month = time.month == 0 ? 12 : time.month - 1u;
                    out += run == 3 ? nameOf(words.monthAbbreviations, month)
                                    : nameOf(words.monthNames, month);
                }
                return true;
            case u'y':
                // One or two y's give the last two digits padded to the run (a year ending in 07
                // prints 7 or 07); three or more give the full year padded to four digits.
                out += run <= 2 ? number(time.year % 100u, run) : number(time.year, 4);
                return true;
            default:
                return false;
        }
    });
}

std::u16string formatTimePicture(const ce::SystemTime& time, std::u16string_view picture,
                                 const CalendarWords& words) {
    return expand(picture, [&](std::u16string& out, char16_t letter, std::size_t run) {
        // One letter prints the number unpadded; two or more pad it to two digits.
        const std::size_t digits = run >= 2 ? 2 : 1;
        switch (letter) {
            case u'h':
                // The 12-hour clock maps hours 0 and 12 to 12, so hour 13 prints as 1.
                out += number(time.hour % 12u == 0 ? 12u : time.hour % 12u, digits);
                return true;
            case u'H':
                out += number(time.hour, digits);
                return true;
            case u'm':
                out += number(time.minute, digits);
                return true;
            case u's':
                out += number(time.second, digits);
                return true;
            case u't': {
                const std::u16string& designator = time.hour < 12 ? words.am : words.pm;
                // A single t keeps only the designator's first character, which stays empty when
                // the word is empty.
                out += run == 1 ? designator.substr(0, 1) : designator;
                return true;
            }
            default:
                return false;
        }
    });
}

}  // namespace orlavo
