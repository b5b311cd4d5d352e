// The runner's and the custom tool's command-line values: "/T=\"...\" /ID=\"...\"",
// "/F=\"...\" /TEST=\"1\" ", "/A=install". Keys are case-sensitive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlavo {

// The capacity the runner and the custom tool pass: values of at most 258 characters.
inline constexpr std::size_t kCommandLineValueCapacity = 259;

struct CommandLineValue {
    std::u16string value;  // at most capacity - 1 characters
    // The value's length plus one (the terminator), cut to the capacity.
    std::size_t count = 0;
};

// Finds `key` where it starts the command line or follows a blank (so "/A=" is not found inside
// "/XA="). The value runs from right after the key to the next blank, or, when it starts with a
// double quote, from after that quote to the next one; without a closing character it runs to
// the end. nullopt when the key is not found. With a capacity of 0 nothing can be stored: the
// value is empty and the count 0.
std::optional<CommandLineValue> findCommandLineValue(std::u16string_view commandLine,
                                                     std::u16string_view key, std::size_t capacity);

// The runner keeps at most this many due-event identifiers from "/ID=".
inline constexpr std::size_t kMaxDueIdentifiers = 32;

// Splits an "/ID=" value at each "," and reads every piece as a decimal number (see
// decimal_number.h); keeps the first kMaxDueIdentifiers. An empty value names no identifier.
// Pieces are read over the whole 32-bit unsigned range the engine writes identifiers in; a
// negative piece wraps as a C long converted to an identifier would.
std::vector<std::uint32_t> parseIdentifierList(std::u16string_view value);

}  // namespace orlavo
