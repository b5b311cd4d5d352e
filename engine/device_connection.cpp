#include "engine/device_connection.h"

#include <sys/stat.h>

namespace orlavo {

ce::Registry* DeviceConnection::get() {
    struct stat st {};
    if (::stat(root_.dbPath().c_str(), &st) != 0) {
        registry_.reset();
        return nullptr;
    }
    // The kept connection holds the old file open, so a new file never has the old inode.
    if (registry_ && st.st_dev == device_ && st.st_ino == inode_) return &*registry_;
    registry_.reset();
    registry_ = ce::Registry::open(root_);
    if (!registry_) return nullptr;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return &*registry_;
}

}  // namespace orlavo
