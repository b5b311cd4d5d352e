// Reading the values of command-line options strictly: a value that is not exactly what an option
// takes is refused, never guessed at.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orlavo::cli {

// Whether the option was given on the command line.
inline bool given(const CLI::Option* option) {
    return option != nullptr && option->count() > 0;
}

// A decimal number of plain digits within [min, max].
std::optional<std::int32_t> parseNumber(std::string_view text, std::int32_t min, std::int32_t max);

// The index of the word in `words` that equals the text without regard to ASCII case.
std::optional<std::size_t> parseWord(std::string_view text,
                                     std::span<const std::string_view> words);

// The words joined as "a, b or c", for messages.
std::string wordList(std::span<const std::string_view> words);

std::string lowerAscii(std::string_view text);

// An event identifier: plain digits, 1 to 4294967295.
std::optional<std::uint32_t> parseUid(std::string_view text);

}  // namespace orlavo::cli
