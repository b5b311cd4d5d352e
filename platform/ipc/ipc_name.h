// Object names as file names in a device's .ipc folder. Names are case-sensitive, may hold "\", "$"
// and any other character, and may be long; the file name must stay exact and below NAME_MAX.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ce::detail {

// Printable ASCII except "/" and "%" is kept as it is, so that the usual names stay readable in a
// listing; every other UTF-16 unit becomes "%XXXX". An encoding longer than kMaxEncodedName keeps
// a prefix and ends in "%H" and 32 hex digits of a hash of the whole name ("%H" never occurs in a
// plain encoding, so the two forms cannot meet). nullopt for an empty name: objects here are named.
inline constexpr std::size_t kMaxEncodedName = 200;
std::optional<std::string> encodeObjectName(std::u16string_view name);

}  // namespace ce::detail
