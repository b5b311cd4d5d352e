/*
 * Records the device, inode and size of the store file through a descriptor that stays open, then
 * compares any open descriptor against those three values to tell whether the offsets of that load
 * still hold.
 */
#include "core/loaded_store_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/base/regular_file.h"

namespace orlavo {

std::optional<LoadedStoreFile> LoadedStoreFile::capture(const LockedStore& store) {
    return capture(store.store().hostPath());
}

std::optional<LoadedStoreFile> LoadedStoreFile::capture(const std::filesystem::path& file) {
    UniqueFd fd = ce::openRegularFile(file, O_RDONLY);
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return std::nullopt;
    return LoadedStoreFile(std::move(fd), st.st_dev, st.st_ino, st.st_size);
}

bool LoadedStoreFile::sameAs(int fd) const {
    struct stat st {};
    // An fstat that fails answers false, the same as a different file.
    if (::fstat(fd, &st) != 0) return false;
    return st.st_dev == device_ && st.st_ino == inode_ && st.st_size == size_;
}

}  // namespace orlavo
