// File versions, read from the file itself as the platform reads a program's version resource.
// Every program and library of the product carries its version in an ELF note that the build
// writes (orlavo_file_version() in file_version.cmake): owner "Orlavo", type kFileVersionNoteType,
// and four little-endian 16-bit numbers major, minor, build, revision.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/device_root.h"

namespace ce {

inline constexpr std::uint32_t kFileVersionNoteType = 0x5256;  // "VR"

struct FileVersion {
    std::uint16_t majorVersion = 0;
    std::uint16_t minorVersion = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;

    // The platform's 64-bit file version in its two halves: major in the high and minor in the
    // low half of the most significant 32 bits, build and revision likewise in the least.
    constexpr std::uint32_t mostSignificant() const {
        return (std::uint32_t{majorVersion} << 16) | minorVersion;
    }
    constexpr std::uint32_t leastSignificant() const {
        return (std::uint32_t{build} << 16) | revision;
    }

    friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// The version of a program or library at a device path; nullopt when the file is missing, is no
// ELF file of this machine's byte order, or carries no version note.
std::optional<FileVersion> getFileVersion(const DeviceRoot& root, std::u16string_view path);

// The same for a file of the host (a build output before it is installed).
std::optional<FileVersion> readFileVersion(const std::filesystem::path& hostFile);

}  // namespace ce
