/*
 * Strict parsers for option values: plain digits only, with no sign, space or prefix. Words are
 * matched without regard to ASCII case, and word lists are joined for messages.
 */
#include "cli/option_values.h"

namespace orlavo::cli {

std::optional<std::int32_t> parseNumber(std::string_view text, std::int32_t min, std::int32_t max) {
    // Nine digits at most keeps the value below 1,000,000,000, so it cannot overflow int32;
    // leading zeros are accepted.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::optional<std::size_t> parseWord(std::string_view text,
                                     std::span<const std::string_view> words) {
    const std::string lower = lowerAscii(text);
    std::size_t index = 0;
    for (const auto word : words) {
        // Only the text is lowered, and the words are compared as they are, so a word must be
        // lower case to ever match.
        if (lower == word) return index;
        ++index;
    }
    return std::nullopt;
}

std::string wordList(std::span<const std::string_view> words) {
    std::string list;
    std::size_t index = 0;
    for (const auto word : words) {
        // Two words give "a or b"; one word gives just that word, and none gives an empty string.
        if (index > 0) list += index + 1 == words.size() ? " or " : ", ";
        list += word;
        ++index;
    }
    return list;
}

std::optional<std::uint32_t> parseUid(std::string_view text) {
    // Ten digits always fit in 64 bits, so the range is checked afterwards; 0 and values over
    // 4294967295 are refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace orlavo::cli
