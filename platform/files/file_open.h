// Opening the device's files by device path so that nothing in their place can stall or redirect
// the program: only a regular file opens, never blocking (regular_file.h), and it is reached
// beneath fs/ with the links resolved once, so that a link swapped in between the check and the
// use cannot lead the open outside the device; the caller then reads, loads or starts through the
// descriptor rather than walking the path again.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "platform/base/result.h"
#include "platform/files/device_root.h"
#include "platform/base/regular_file.h"
#include "platform/base/unique_fd.h"

namespace ce {

// Opens the regular file a device path names (see regular_file.h; the name is matched without
// regard to case like every device path), opened beneath the device's fs/: a path that leads
// outside fs/, by ".." or by a link, is refused (EXDEV or ELOOP), also when the link appeared after
// the path was resolved.
UniqueFd openDeviceFile(const DeviceRoot& root, std::u16string_view devicePath, int flags,
                        mode_t mode = 0);

// The cause of a failed openDeviceFile from its errno: NotFound for a file that is not there,
// Refused for a path that leads outside the device or names no regular file, else Io.
Error deviceFileError(std::u16string_view devicePath, int err);

namespace detail {

// The two ways openDeviceFile opens `below` (a path without links, relative to the folder
// `fsDir`): openat2 confined beneath the folder, and, where the kernel lacks openat2, a walk
// component by component that follows no link at all. Both refuse what is not a regular file.
// Exposed so that both can be tested on any kernel.
UniqueFd openBeneath(const std::filesystem::path& fsDir, const std::filesystem::path& below,
                     int flags, mode_t mode);
UniqueFd openByWalk(const std::filesystem::path& fsDir, const std::filesystem::path& below,
                    int flags, mode_t mode);

}  // namespace detail

}  // namespace ce
