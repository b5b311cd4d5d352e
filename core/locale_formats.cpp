#include "core/locale_formats.h"

namespace orlavo {
namespace {

// Blanks left where the year was, and the separator before it, must not end the format.
void cutDateSeparatorsAtEnd(std::u16string& format) {
    while (!format.empty() && (format.back() == u' ' || format.back() == u'/' ||
                               format.back() == u'.' || format.back() == u'-')) {
        format.pop_back();
    }
}

void blankOutEvery(std::u16string& format, std::u16string_view pattern) {
    for (auto pos = format.find(pattern); pos != std::u16string::npos; pos = format.find(pattern)) {
        format.replace(pos, pattern.size(), pattern.size(), u' ');
        cutDateSeparatorsAtEnd(format);
    }
}

std::u16string readable(std::u16string_view format) {
    if (format.size() > kMaxLocaleFormatChars) return {};
    return std::u16string(format);
}

}  // namespace

std::u16string dateWithoutYear(std::u16string_view shortDate) {
    std::u16string format(shortDate);
    blankOutEvery(format, u"yyyy");
    blankOutEvery(format, u"yy");
    return format;
}

std::u16string dateWithTwoDigitYear(std::u16string_view shortDate) {
    std::u16string format(shortDate);
    const auto year = format.find(u'y');
    if (year == std::u16string::npos) return format;
    if (year == 0) {
        // A leading "yyyy" loses two of its letters. A leading year of one or two letters is
        // already short; dropping two characters there would take the year away altogether.
        const auto run = format.find_first_not_of(u'y');
        const auto runLength = run == std::u16string::npos ? format.size() : run;
        if (runLength > 2) format.erase(0, 2);
        return format;
    }
    if (year + 2 < format.size()) format.resize(year + 2);
    return format;
}

std::u16string timeWithoutSeconds(std::u16string_view timeFormat) {
    std::u16string format(timeFormat);
    const auto seconds = format.find(u's');
    if (seconds == std::u16string::npos) return format;
    const std::size_t letters = seconds + 1 < format.size() && format[seconds + 1] == u's' ? 2 : 1;
    // The separator before the seconds goes with them; a format that starts with its seconds
    // has none.
    const std::size_t start = seconds > 0 ? seconds - 1 : 0;
    format.erase(start, seconds + letters - start);
    return format;
}

LocaleFormats deriveLocaleFormats(std::u16string_view shortDate, std::u16string_view timeFormat) {
    LocaleFormats formats;
    formats.shortDate = readable(shortDate);
    formats.shortDateWithoutYear = dateWithoutYear(formats.shortDate);
    formats.timeWithSeconds = readable(timeFormat);
    formats.timeWithoutSeconds = timeWithoutSeconds(formats.timeWithSeconds);
    formats.shortDateTwoDigitYear = dateWithTwoDigitYear(formats.shortDate);
    return formats;
}

}  // namespace orlavo
