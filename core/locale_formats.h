// The five date and time formats the editor derives once from the user's locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orlavo {

// Each format is read into a buffer of 64 characters, so a longer locale format cannot be read.
inline constexpr std::size_t kMaxLocaleFormatChars = 63;

struct LocaleFormats {
    std::u16string shortDate;
    std::u16string shortDateWithoutYear;
    std::u16string shortDateTwoDigitYear;
    std::u16string timeWithSeconds;
    std::u16string timeWithoutSeconds;
};

// shortDate and timeFormat are the locale's short-date and time formats as the platform gave
// them, empty when the locale call failed. A format longer than kMaxLocaleFormatChars counts as
// a failed call (the platform cannot hand it over in the buffer) and leaves its formats empty.
LocaleFormats deriveLocaleFormats(std::u16string_view shortDate, std::u16string_view timeFormat);

// The single derivations, for callers that hold one format only.
std::u16string dateWithoutYear(std::u16string_view shortDate);
std::u16string dateWithTwoDigitYear(std::u16string_view shortDate);
std::u16string timeWithoutSeconds(std::u16string_view timeFormat);

}  // namespace orlavo
