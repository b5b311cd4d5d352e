/*
 * Pulls one keyed value out of a command line and turns an "/ID=" value into identifiers.
 */
#include "core/command_line.h"

#include <algorithm>
#include <limits>

#include "core/decimal_number.h"

namespace orlavo {

std::optional<CommandLineValue> findCommandLineValue(std::u16string_view commandLine,
                                                     std::u16string_view key,
                                                     std::size_t capacity) {
    auto pos = commandLine.find(key);
    // A match preceded by any other character is skipped and the search resumes one character
    // later; a match at position 0 is kept.
    while (pos != std::u16string_view::npos && pos > 0 && commandLine[pos - 1] != u' ') {
        pos = commandLine.find(key, pos + 1);
    }
    if (pos == std::u16string_view::npos) return std::nullopt;

    std::u16string_view rest = commandLine.substr(pos + key.size());
    char16_t terminator = u' ';
    if (!rest.empty() && rest.front() == u'"') {
        rest.remove_prefix(1);
        terminator = u'"';
    }
    const std::u16string_view value = rest.substr(0, rest.find(terminator));

    CommandLineValue result;
    // For example, a value "abc" with capacity 259 gives count 4 and "abc"; with capacity 2, count
    // 2 and "a".
    result.count = std::min(value.size() + 1, capacity);
    if (result.count > 0) result.value.assign(value.substr(0, result.count - 1));
    return result;
}

std::vector<std::uint32_t> parseIdentifierList(std::u16string_view value) {
    std::vector<std::uint32_t> ids;
    if (value.empty()) return ids;
    for (;;) {
        const auto comma = value.find(u',');
        // Clamping to the int32 minimum and uint32 maximum before the cast turns "-1" into
        // 0xFFFFFFFF and stops larger numbers at 0xFFFFFFFF.
        const std::int64_t number = std::clamp<std::int64_t>(
            parseDecimalInt64(value.substr(0, comma)), std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::uint32_t>::max());
        ids.push_back(static_cast<std::uint32_t>(number));
        if (ids.size() == kMaxDueIdentifiers || comma == std::u16string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return ids;
}

}  // namespace orlavo
