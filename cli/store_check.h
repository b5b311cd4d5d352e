// Telling a user why a store file cannot be read, and whether a load left part of it behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_store.h"
#include "core/storage_list.h"

namespace orlavo::cli {

// Why the file cannot be loaded into `list`, as one line naming the file; nullopt when its header
// is one the list accepts. The older format 0x0103 counts as accepted only when `acceptOldFormat`
// (a device's store is converted on load; a store file given to a reading command is not changed).
std::optional<std::string> storeHeaderProblem(const std::filesystem::path& file,
                                              const StorageList& list, bool acceptOldFormat);

// The header of the file; nullopt with `problem` set to one line when it has none to read.
std::optional<StoreHeader> fileHeader(const std::filesystem::path& file, std::string& problem);

// The same for the engine's reading, which passes the magic over and takes only the current format
// with a store version whose high 16 bits are 0; nullopt when the engine reads the file.
std::optional<std::string> engineHeaderProblem(const std::filesystem::path& file);

// Whether the engine would take the file's magic for a list's: a store it reads whatever the
// magic says, which the editor's lists refuse.
bool hasForeignMagic(const std::filesystem::path& file, const StorageList& list);

// How many bytes of the file the loaded list does not account for: a load stops quietly at the
// first damaged record, and saving such a list would drop everything after it.
std::uint64_t unreadBytes(const std::filesystem::path& file, const StorageList& list);

// The same for the records the engine's reader took from the file.
std::uint64_t unreadBytes(const std::filesystem::path& file, const std::vector<EngineItem>& events);

}  // namespace orlavo::cli
