// Putting an installation's files into a device so that all of them arrive or none does.
//
// stage() copies a host file beside its device target under a hidden temporary name; commit()
// renames every staged copy over its target. A file that a copy replaces is first given a second,
// hidden name (a hard link), so that a program of the old installation that runs keeps its file
// and the old file can be put back. Until finish(), rollback() (and the destructor) undoes
// everything in reverse: replaced files are renamed back, new files and temporary copies
// removed, and the folders the transaction made removed again when empty. finish() keeps the
// change and drops the old files' second names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/files/device_root.h"

namespace orlavo::device {

class FileTransaction {
  public:
    explicit FileTransaction(const ce::DeviceRoot& root) : root_(root) {}
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;
    ~FileTransaction();

    // Makes the device folder and its missing parents, remembering the ones it made.
    ce::Status makeFolders(std::u16string_view folder);

    // Copies the host file `source` (bytes and the owner's permission bits) beside the device
    // path `target`, making the target's missing folders.
    ce::Status stage(const std::filesystem::path& source, std::u16string_view target);

    // Puts every copy staged since the last commit in place. On a failure the files already put
    // in place stay so until rollback().
    ce::Status commit();

    // Keeps what was committed; later rollbacks do nothing.
    void finish();

    void rollback();

  private:
    struct Entry {
        std::u16string target;       // the device path, for messages
        std::filesystem::path host;  // where the target lies on the host
        std::filesystem::path temp;  // the staged copy
        std::filesystem::path kept;  // the replaced file's second name, when one was replaced
        bool committed = false;
    };

    ce::Status commit(Entry& entry);

    const ce::DeviceRoot& root_;
    std::vector<Entry> entries_;
    std::vector<std::filesystem::path> madeFolders_;  // in the order made
    bool finished_ = false;
};

}  // namespace orlavo::device
