// The removal list "registry.dat" in the installation folder: registry keys below the current
// user's root that the product created and that go with it, one per line, as UTF-16 text after a
// byte-order mark.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device.h"

namespace orlavo::setup {

// A line holds at most this many characters, as the list's reader has always read them.
inline constexpr std::size_t kRemovalLineMaxChars = 259;

// The key paths of the list's bytes: the first character (the byte-order mark) is dropped, lines
// end at a line feed, and trailing carriage returns and line feeds are removed. Empty lines name
// no key. A line longer than kRemovalLineMaxChars is left out whole: read in pieces it would name
// keys the list never meant, such as one of the key's parents.
std::vector<std::u16string> parseRemovalList(std::span<const std::uint8_t> bytes);

// Deletes each key of the list (with its subkeys) under the current user's root. A missing list
// is not an error; keys that do not exist are passed over.
void applyRemovalList(ce::Device& device, std::u16string_view listPath);

}  // namespace orlavo::setup
