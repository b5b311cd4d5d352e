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

std::string storeVersionProblem(const std::string& name, std::uint32_t storeVersion) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08X", storeVersion);
    return name + " has the unknown store version " + text;
}

}  // namespace

std::optional<StoreHeader> fileHeader(const std::filesystem::path& file, std::string& problem) {
    const std::string name = file.string();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        problem = name + " is a folder, not a store file";
        return std::nullopt;
    }
    errno = 0;
    auto in = FileReader::open(file);
    if (!in) {
        const int error = errno;
        problem =
            "cannot open " + name + ": " + (error != 0 ? std::strerror(error) : "unreadable file");
        return std::nullopt;
    }
    auto header = StorageList::readHeader(*in);
    if (!header) problem = name + " is too short to be a store (no 8-byte header)";
    return header;
}

std::optional<std::string> storeHeaderProblem(const std::filesystem::path& file,
                                              const StorageList& list, bool acceptOldFormat) {
    const std::string name = file.string();
    std::string problem;
    const auto header = fileHeader(file, problem);
    if (!header) return problem;
    if (header->magic != list.fileMagic()) {
        return name + " is not an event store: magic " + hex4(header->magic) + ", expected " +
               hex4(list.fileMagic());
    }
    if (header->formatVersion == kOldFormatVersion && acceptOldFormat) return std::nullopt;
    if (header->formatVersion != list.formatVersion()) {
        std::string refused = name + " has format version " + hex4(header->formatVersion) +
                              ", expected " + hex4(list.formatVersion());
        if (header->formatVersion == kOldFormatVersion) {
            refused += " (the older format is converted only in a device's store)";
        }
        return refused;
    }
    if ((header->storeVersion >> 16) != (list.storeVersion() >> 16)) {
        return storeVersionProblem(name, header->storeVersion);
    }
    return std::nullopt;
}

std::optional<std::string> engineHeaderProblem(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::string problem;
    const auto header = fileHeader(file, problem);
    if (!header) return problem;
    if (header->formatVersion != kFormatVersion) {
        std::string refused = name + " has format version " + hex4(header->formatVersion) +
                              ", expected " + hex4(kFormatVersion);
        if (header->formatVersion == kOldFormatVersion) {
            refused += " (the older format is converted only in a device's store)";
        }
        return refused;
    }
    if ((header->storeVersion >> 16) != 0) return storeVersionProblem(name, header->storeVersion);
    return std::nullopt;
}

bool hasForeignMagic(const std::filesystem::path& file, const StorageList& list) {
    std::string problem;
    const auto header = fileHeader(file, problem);
    return header && header->magic != list.fileMagic();
}

std::uint64_t unreadBytes(const std::filesystem::path& file, const StorageList& list) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return 0;
    const auto bytes = list.serialize();
    if (!bytes) return 0;
    return size > bytes->size() ? size - bytes->size() : 0;
}

std::uint64_t unreadBytes(const std::filesystem::path& file,
                          const std::vector<EngineItem>& events) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return 0;
    MemoryWriter out;
    for (const EngineItem& event : events) {
        if (!event.write(out)) return 0;
    }
    const std::uint64_t read = kHeaderSize + out.take().size();
    return size > read ? size - read : 0;
}

}  // namespace orlavo::cli
