// The engine worker's connection to its device's device.db, kept from one recalculation to the
// next: opening the database for every notification call cost a schema check each time, and the
// close of the process's last connection a checkpoint with its file syncs.
#pragma once

#include <sys/types.h>

#include <optional>

#include "platform/files/device_root.h"
#include "platform/store/registry.h"

namespace orlavo {

class DeviceConnection {
  public:
    // The root must outlive the connection.
    explicit DeviceConnection(const ce::DeviceRoot& root) : root_(root) {}

    // The registry of the device on the kept connection, opened again when device.db was replaced
    // since (a device made anew at the same place), so that nothing is armed in a removed file;
    // nullptr when the database cannot be opened.
    ce::Registry* get();

  private:
    const ce::DeviceRoot& root_;
    std::optional<ce::Registry> registry_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace orlavo
