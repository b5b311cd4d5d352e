// Decimal numbers in command-line values, read the way the C library's wide-string-to-long
// conversion reads them: leading white space, an optional sign, then digits up to the first
// other character. No digits reads as 0; a value beyond the type's range is clamped to it.
// Malformed text is never rejected: the runner treats it as 0 and selects nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace orlavo {

// The platform's long is 32 bits.
std::int32_t parseDecimalLong(std::u16string_view text);
std::int64_t parseDecimalInt64(std::u16string_view text);

}  // namespace orlavo
