// File and folder operations on device paths (see device_path.h for how a path is mapped), on a
// given device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/device_root.h"

namespace ce {

// The platform's attribute bits. Only these are reported: read-only when the owner may not write
// the file, hidden for host names starting with ".", directory for folders, and normal for a file
// that has none of the others.
inline constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kFileAttributeHidden = 0x02;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;

// The attributes of a file or folder; nullopt when it does not exist or the path is refused.
std::optional<std::uint32_t> fileAttributes(const DeviceRoot& root, std::u16string_view path);

// Creates the folder and every missing parent. True when the folder exists afterwards.
[[nodiscard]] bool createFolders(const DeviceRoot& root, std::u16string_view path);

// Removes a folder only if it is empty.
[[nodiscard]] bool removeFolder(const DeviceRoot& root, std::u16string_view path);

// Deletes a file; fails for a folder.
[[nodiscard]] bool deleteFile(const DeviceRoot& root, std::u16string_view path);

// Copies a file's bytes and its owner's permission bits (a device's files are private to their
// owner), replacing the target. The copy is written beside
// the target and renamed over it, so a target that is running or open keeps working and readers
// never see half a file. Fails when the target's folder does not exist.
[[nodiscard]] bool copyFile(const DeviceRoot& root, std::u16string_view from,
                            std::u16string_view to);

struct FileEntry {
    std::u16string name;  // the entry's own name, without its folder
    std::uint32_t attributes = 0;
};

// The files and folders of `folder` whose names match `pattern` (see matchesWildcard), sorted by
// name without regard to case. Empty when the folder does not exist. Host names that no device
// name can express, and links leading out of the device, are left out.
std::vector<FileEntry> findFiles(const DeviceRoot& root, std::u16string_view folder,
                                 std::u16string_view pattern);

// The platform's file-name wildcards, without regard to case: "*" stands for any run of
// characters, "?" for exactly one. As on the platform, a pattern ending in ".*" also matches a
// name without that extension, so "*.*" matches every name.
bool matchesWildcard(std::u16string_view pattern, std::u16string_view name);

}  // namespace ce
