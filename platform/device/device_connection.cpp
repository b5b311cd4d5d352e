/*
 * Keeps one current device.db connection per Device and swaps it when the file at the root is a
 * different one. Each call takes the mutex and goes through currentDb, which stats the path and
 * compares its device and inode with those of the file it last opened.
 */
#include "platform/device/device_connection.h"

#include <sys/stat.h>

#include <cerrno>

namespace ce {

Result<DeviceDb*> DeviceConnection::db() {
    std::lock_guard lock(mutex_);
    return currentDb();
}

Result<DeviceDb*> DeviceConnection::currentDb() {
    const std::filesystem::path path = root_.dbPath();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err == ENOENT) return Error::of(Errc::NotFound, path.string(), "no such file");
        return Error::io(path.string(), err);
    }
    if (current_ && st.st_dev == device_ && st.st_ino == inode_) return current_->db.get();
    // The old connection is moved aside, not closed, so pointers handed out from it stay valid
    // until close().
    if (current_) replaced_.push_back(std::move(current_));
    auto db = DeviceDb::open(path, DeviceDb::OpenMode::Existing);
    if (!db) return Error::of(Errc::Io, path.string(), "cannot be opened as a database");
    current_ = std::make_unique<Opened>();
    current_->db = std::move(db);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return current_->db.get();
}

Result<Registry*> DeviceConnection::registry() {
    std::lock_guard lock(mutex_);
    auto db = currentDb();
    if (!db) return db.error();
    // Each Opened builds its own registry, so a replaced file gets a fresh one on its next use.
    if (!current_->registry) {
        auto registry = Registry::over(**db);
        if (!registry) {
            return Error::of(Errc::Io, root_.dbPath().string(),
                             "cannot set up the registry: " + (*db)->lastError());
        }
        current_->registry.emplace(std::move(*registry));
    }
    return &*current_->registry;
}

void DeviceConnection::close() {
    std::lock_guard lock(mutex_);
    current_.reset();
    replaced_.clear();
    device_ = 0;
    inode_ = 0;
}

}  // namespace ce
