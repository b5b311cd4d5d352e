// The one device.db connection of a Device, and the registry on it: opened on first use, and
// opened again when device.db was replaced since (a device removed and made anew at the same
// place), so that nothing is ever read from or written to a removed file. Its calls are serialised,
// so threads that share one Device never race on which connection is the current one; the
// connection itself orders their transactions (device_db.h).
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/result.h"
#include "platform/files/device_root.h"
#include "platform/store/device_db.h"
#include "platform/store/registry.h"

namespace ce {

class DeviceConnection {
  public:
    // The root must outlive the connection.
    explicit DeviceConnection(const DeviceRoot& root) : root_(root) {}
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;

    // The connection to the device.db that is at the root now. A connection to a file that was
    // replaced is kept (no longer used) until close(), so that what was handed out before stays
    // valid; it also keeps the old file's inode from going to a new file, which is what makes the
    // check by device and inode sound.
    Result<DeviceDb*> db();
    // The registry on that connection. Made on first use only: the registry's tables are made
    // when missing, and a database that holds none must stay recognisable as emptied to whoever
    // checks it (see notification_check.h) until something really uses the registry.
    Result<Registry*> registry();

    // Closes every connection now (a closed database removes its side files); the next use opens
    // again.
    void close();

  private:
    Result<DeviceDb*> currentDb();  // with mutex_ held

    struct Opened {
        std::unique_ptr<DeviceDb> db;
        std::optional<Registry> registry;
    };

    const DeviceRoot& root_;
    std::mutex mutex_;
    std::unique_ptr<Opened> current_;
    std::vector<std::unique_ptr<Opened>> replaced_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace ce
