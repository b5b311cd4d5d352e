#include "cli/store_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/file_io.h"
#include "core/store_format.h"

namespace orlavo::cli {

namespace {

std::string hex4(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

std::optional<std::string> storeHeaderProblem(const std::filesystem::path& file,
                                              const StorageList& list, bool acceptOldFormat) {
    const std::string name = file.string();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return name + " is a folder, not a store file";
    errno = 0;
    auto in = FileReader::open(file);
    if (!in) {
        const int error = errno;
        return "cannot open " + name + ": " +
               (error != 0 ? std::strerror(error) : "unreadable file");
    }
    const auto header = StorageList::readHeader(*in);
    if (!header) return name + " is too short to be a store (no 8-byte header)";
    if (header->magic != list.fileMagic()) {
        return name + " is not an event store: magic " + hex4(header->magic) + ", expected " +
               hex4(list.fileMagic());
    }
    if (header->formatVersion == kOldFormatVersion && acceptOldFormat) return std::nullopt;
    if (header->formatVersion != list.formatVersion()) {
        std::string problem = name + " has format version " + hex4(header->formatVersion) +
                              ", expected " + hex4(list.formatVersion());
        if (header->formatVersion == kOldFormatVersion) {
            problem += " (the older format is converted only in a device's store)";
        }
        return problem;
    }
    if ((header->storeVersion >> 16) != (list.storeVersion() >> 16)) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%08X", header->storeVersion);
        return name + " has the unknown store version " + text;
    }
    return std::nullopt;
}

std::uint64_t unreadBytes(const std::filesystem::path& file, const StorageList& list) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return 0;
    const auto bytes = list.serialize();
    if (!bytes) return 0;
    return size > bytes->size() ? size - bytes->size() : 0;
}

}  // namespace orlavo::cli
