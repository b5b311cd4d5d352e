// Telling a user why a store file cannot be read, and whether a load left part of it behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/storage_list.h"

namespace orlavo::cli {

// Why the file cannot be loaded into `list`, as one line naming the file; nullopt when its header
// is one the list accepts. The older format 0x0103 counts as accepted only when `acceptOldFormat`
// (a device's store is converted on load; a store file given to a reading command is not changed).
std::optional<std::string> storeHeaderProblem(const std::filesystem::path& file,
                                              const StorageList& list, bool acceptOldFormat);

// How many bytes of the file the loaded list does not account for: a load stops quietly at the
// first damaged record, and saving such a list would drop everything after it.
std::uint64_t unreadBytes(const std::filesystem::path& file, const StorageList& list);

}  // namespace orlavo::cli
