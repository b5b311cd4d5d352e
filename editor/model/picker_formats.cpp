/*
 * Adapts the locale's date and time pictures for the pickers: time without seconds, short dates
 * with a four-digit year, a day-and-month picture with the year and its separator removed, and any
 * picture turned into a Qt display format with its literals quoted.
 */
#include "editor/model/picker_formats.h"

#include <vector>

#include "core/locale_formats.h"
#include "core/trim.h"

namespace orlavo::editor {
namespace {

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Index just past the run of characters equal to text[from]: in "ddMM", from 0 gives 2.
std::size_t runEnd(std::u16string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && text[end] == text[from]) {
        ++end;
    }
    return end;
}

}  // namespace

std::u16string pickerTimePicture(std::u16string_view timePicture) {
    return timeWithoutSeconds(timePicture);
}

std::u16string pickerDatePicture(std::u16string_view shortDate) {
    if (shortDate.find(u"MMM") == std::u16string_view::npos) {
        return std::u16string(shortDate);
    }
    char16_t separator = 0;
    // The first character that is neither a letter nor a quote is the separator: "dd-MMM-yy" gives
    // '-'.
    for (char16_t c : shortDate) {
        if (!isLetter(c) && c != u'\'') {
            separator = c;
            break;
        }
    }
    if (separator == 0) {
        return std::u16string(shortDate);
    }
    std::vector<std::u16string_view> tokens;
    std::size_t start = 0;
    while (start <= shortDate.size()) {
        std::size_t end = shortDate.find(separator, start);
        if (end == std::u16string_view::npos) {
            end = shortDate.size();
        }
        tokens.push_back(shortDate.substr(start, end - start));
        start = end + 1;
    }
    std::u16string out;
    for (const auto token : tokens) {
        // Each token starting with y becomes yyyy: "dd-MMM-yy" builds "dd-MMM-yyyy-", and the
        // trailing separator is stripped below.
        out += !token.empty() && token.front() == u'y' ? std::u16string_view(u"yyyy") : token;
        out += separator;
    }
    while (!out.empty() && out.back() == separator) {
        out.pop_back();
    }
    return out;
}

std::u16string pickerDayMonthPicture(std::u16string_view shortDate) {
    std::u16string out(shortDate);
    std::size_t year;
    // For "dd/MM/yyyy" the year is last, so the separator before it goes, giving "dd/MM"; for
    // "yyyy-MM-dd" the following "-" goes with it, giving "MM-dd".
    while ((year = out.find(u'y')) != std::u16string::npos) {
        std::size_t begin = year;
        std::size_t end = runEnd(out, year);
        // Take the separator on the side where the remaining fields are.
        std::size_t after = end;
        while (after < out.size() && !isLetter(out[after])) {
            ++after;
        }
        if (after < out.size()) {
            end = after;
        } else {
            while (begin > 0 && !isLetter(out[begin - 1])) {
                --begin;
            }
        }
        out.erase(begin, end - begin);
    }
    trim(out);
    return out;
}

std::u16string toQtDisplayFormat(std::u16string_view picture) {
    std::u16string out;
    std::u16string literal;  // pending literal text, quoted when it holds a letter
    // Literal text is quoted only when it holds a letter or a quote, which Qt would read as a
    // field; each quote inside is doubled.
    const auto flush = [&] {
        if (literal.empty()) {
            return;
        }
        bool letters = false;
        for (char16_t c : literal) {
            letters = letters || isLetter(c) || c == u'\'';
        }
        if (letters) {
            out += u'\'';
            for (char16_t c : literal) {
                out += c;
                if (c == u'\'') {
                    out += u'\'';
                }
            }
            out += u'\'';
        } else {
            out += literal;
        }
        literal.clear();
    };
    std::size_t i = 0;
    while (i < picture.size()) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text of the picture; '' inside it is one quote.
            ++i;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += picture[i++];
            }
            continue;
        }
        const std::size_t end = runEnd(picture, i);
        const std::size_t length = end - i;
        switch (c) {
            case u'd':
            case u'M':
                flush();
                // Day and month runs keep up to four letters, and hour, minute and second runs up
                // to two: "ddddd" gives "dddd".
                out.append(std::min<std::size_t>(length, 4), c);
                break;
            case u'h':
            case u'H':
            case u'm':
            case u's':
                flush();
                out.append(std::min<std::size_t>(length, 2), c);
                break;
            case u'y':
                flush();
                // A year run of one or two letters gives yy; a longer one gives yyyy.
                out += length <= 2 ? u"yy" : u"yyyy";
                break;
            case u't':
                flush();
                // A t run of any length becomes AP, Qt's upper-case AM/PM field.
                out += u"AP";
                break;
            default:
                // Every other run, spaces and punctuation included, joins the pending literal
                // until the next field flushes it.
                literal.append(picture.substr(i, length));
                break;
        }
        i = end;
    }
    flush();
    return out;
}

}  // namespace orlavo::editor
