// Telling a person what the reading of a store left out: a load stops at the first record it
// cannot read and keeps the records before it, and saving such a list would drop the rest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/store_read.h"

namespace orlavo::cli {

// Where and why the reading of the file stopped, then `consequence` with the words for what it left
// out put in at "%": "<file>: record 3 at byte 412: <cause>; <consequence>", where the left-out
// part reads "the 40 bytes after its last readable record". nullopt when it read to the end.
std::optional<std::string> unreadMessage(const std::filesystem::path& file, const StoreRead& read,
                                         std::string_view consequence);
// The same for a store whose bytes were read whole: `size` of them, whatever the file holds now.
std::optional<std::string> unreadMessage(std::uint64_t size, const StoreRead& read,
                                         std::string_view consequence);

}  // namespace orlavo::cli
