#include "core/decimal_number.h"

#include <limits>
#include <type_traits>

namespace orlavo {
namespace {

bool isCSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Reads into a magnitude that cannot overflow before the clamp: the first digit past `limit`
// already decides the result.
template <typename Int>
Int parseClamped(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    using Magnitude = std::make_unsigned_t<Int>;
    const Magnitude limit = negative ? Magnitude(std::numeric_limits<Int>::max()) + 1u
                                     : Magnitude(std::numeric_limits<Int>::max());
    Magnitude value = 0;
    bool clamped = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const auto digit = static_cast<Magnitude>(text[i] - u'0');
        if (clamped || value > (limit - digit) / 10) {
            clamped = true;
            continue;
        }
        value = static_cast<Magnitude>(value * 10 + digit);
    }
    if (clamped)
        return negative ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    if (!negative) return static_cast<Int>(value);
    // -limit fits: for the minimum, negate in the unsigned type and convert back (C++20 defines
    // the conversion as modular).
    return static_cast<Int>(Magnitude(0) - value);
}

}  // namespace

std::int32_t parseDecimalLong(std::u16string_view text) {
    return parseClamped<std::int32_t>(text);
}

std::int64_t parseDecimalInt64(std::u16string_view text) {
    return parseClamped<std::int64_t>(text);
}

}  // namespace orlavo
