// The store file that a load has just read, so that a later in-place write can use the record
// offsets of that load instead of reading the whole store again.
//
// A save replaces the store by renaming a new file over it (a new inode, usually another size); the
// runner's in-place writes change neither the inode nor the size (its modification time they do
// change, so that is not compared). The file stays open here, so its inode cannot be freed and
// handed to a later save's file while the offsets are kept: the same device and inode then mean
// the very file that was read.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "core/locked_store.h"
#include "core/unique_fd.h"

namespace orlavo {

class LoadedStoreFile {
  public:
    // The store's file as it is now; the caller holds the file mutex and has just loaded it under
    // that hold. nullopt when the file cannot be opened.
    static std::optional<LoadedStoreFile> capture(const LockedStore& store);
    // The same for the store file at `file`.
    static std::optional<LoadedStoreFile> capture(const std::filesystem::path& file);

    // Whether the open file `fd` is still the file that was read, with the same size: the offsets
    // of that load then still name the same bytes. The caller holds the file mutex.
    [[nodiscard]] bool sameAs(int fd) const;

  private:
    LoadedStoreFile(UniqueFd held, dev_t device, ino_t inode, off_t size)
        : held_(std::move(held)), device_(device), inode_(inode), size_(size) {}

    UniqueFd held_;
    dev_t device_;
    ino_t inode_;
    off_t size_;
};

}  // namespace orlavo
