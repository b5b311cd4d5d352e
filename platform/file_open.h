// Opening the device's data files and programs so that nothing in their place can stall or
// redirect the program. The open never blocks: a FIFO (or any file that is not a regular one) put
// where a store, a sync file or a language file belongs is refused at once instead of leaving the
// program waiting in open() for a writer while it holds the store's mutex. A file opened by device
// path is reached beneath fs/ with the links resolved once, so that a link swapped in between the
// check and the use cannot lead the open outside the device; the caller then reads, loads or starts
// through the descriptor rather than walking the path again.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "platform/device_root.h"
#include "platform/unique_fd.h"

namespace ce {

// Opens a host file that must be a regular file. `flags` are open(2)'s (O_RDONLY, O_WRONLY, O_PATH,
// O_CREAT, O_TRUNC...); close-on-exec is always added. The returned descriptor blocks as usual.
// Invalid with errno set on failure; EINVAL when the file is not a regular file.
UniqueFd openRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0);

// The same for the file a device path names (matched without regard to case like every device
// path), opened beneath the device's fs/: a path that leads outside fs/, by ".." or by a link, is
// refused (EXDEV or ELOOP), also when the link appeared after the path was resolved.
UniqueFd openDeviceFile(const DeviceRoot& root, std::u16string_view devicePath, int flags,
                        mode_t mode = 0);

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
