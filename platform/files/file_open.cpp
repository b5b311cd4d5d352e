/*
 * Opens device files without following any link out of fs/. openDeviceFile resolves the device
 * path once and opens the link-free relative path from a descriptor on fs/. openBeneath has the
 * kernel confine the lookup with openat2. openByWalk, used only when openat2 gives ENOSYS, opens
 * each folder from the previous folder's descriptor without following links. deviceFileError turns
 * the errno of a failed open into the program's error kinds.
 */
#include "platform/files/file_open.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/device_path.h"
#include "platform/base/regular_file.h"
#include "platform/base/text.h"

namespace ce {

namespace fs = std::filesystem;

namespace {

UniqueFd openFolder(const fs::path& folder) {
    // O_PATH gives a descriptor that serves only as the base for later lookups.
    return UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

namespace detail {

UniqueFd openBeneath(const fs::path& fsDir, const fs::path& below, int flags, mode_t mode) {
    const UniqueFd folder = openFolder(fsDir);
    if (!folder) return {};
    open_how how{};
    how.flags = static_cast<std::uint64_t>(nonBlockingOpenFlags(flags));
    how.mode = creationMode(flags, mode);
    // RESOLVE_BENEATH fails any step, by ".." or by a link, that would leave the folder;
    // RESOLVE_NO_MAGICLINKS also refuses /proc-style links.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder.get(), below.c_str(), &how, sizeof how);
    return keepRegularFile(UniqueFd(static_cast<int>(fd)), flags);
}

UniqueFd openByWalk(const fs::path& fsDir, const fs::path& below, int flags, mode_t mode) {
    std::vector<fs::path> parts;
    for (const auto& part : below) {
        if (part.empty() || part == ".") continue;
        // "/" would be the root of an absolute path; both it and ".." would leave fs/.
        if (part == ".." || part == "/") return failedOpen(EXDEV);
        parts.push_back(part);
    }
    if (parts.empty()) return failedOpen(EINVAL);  // fs/ itself is no file

    UniqueFd folder = openFolder(fsDir);
    // Each folder is opened from the previous one's descriptor with O_NOFOLLOW, so a link put in
    // place of a folder is not followed. Any failure ends the loop with an invalid folder.
    for (std::size_t i = 0; folder && i + 1 < parts.size(); ++i) {
        folder = UniqueFd(::openat(folder.get(), parts[i].c_str(),
                                   O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!folder) return {};
    return keepRegularFile(
        UniqueFd(::openat(folder.get(), parts.back().c_str(),
                          nonBlockingOpenFlags(flags) | O_NOFOLLOW, creationMode(flags, mode))),
        flags);
}

}  // namespace detail

UniqueFd openDeviceFile(const DeviceRoot& root, std::u16string_view devicePath, int flags,
                        mode_t mode) {
    const auto resolved = resolveDevicePath(root, devicePath);
    if (!resolved) return failedOpen(EXDEV);
    // "\" maps to fs/ itself, which is no file to open.
    if (resolved->below.empty()) return failedOpen(EINVAL);
    UniqueFd fd = detail::openBeneath(resolved->fsDir, resolved->below, flags, mode);
    // A kernel without openat2 (before 5.6) gets the walk that follows no link.
    if (!fd && errno == ENOSYS) {
        fd = detail::openByWalk(resolved->fsDir, resolved->below, flags, mode);
    }
    return fd;
}

Error deviceFileError(std::u16string_view devicePath, int err) {
    std::string what = toUtf8(devicePath);
    switch (err) {
        // ENOTDIR arises when a file stands where a folder of the path should be, which counts as
        // missing.
        case ENOENT:
        case ENOTDIR:
            return Error::of(Errc::NotFound, std::move(what), "no such file");
        case EXDEV:
        case ELOOP:
            return Error::of(Errc::Refused, std::move(what), "leads outside the device");
        case EINVAL:
            return Error::of(Errc::Refused, std::move(what), "is not a regular file");
        case EACCES:
        case EPERM:
            return Error::of(Errc::Refused, std::move(what), "permission denied");
        default:
            return Error::io(std::move(what), err);
    }
}

}  // namespace ce
