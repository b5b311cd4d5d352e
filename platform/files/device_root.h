// A device root is a folder that is one simulated phone: fs/ (the device's file system), device.db
// (registry, notifications, phone state and log), .ipc/ (named kernel objects) and the device key.
// A DeviceRoot is only the paths; a program works on its device through a Device
// (platform/device/device.h), which holds the root.
#pragma once

#include <filesystem>

namespace ce {

class DeviceRoot {
public:
    explicit DeviceRoot(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path fsDir() const { return root_ / "fs"; }
    std::filesystem::path dbPath() const { return root_ / "device.db"; }
    std::filesystem::path ipcDir() const { return root_ / ".ipc"; }
    std::filesystem::path keyPath() const { return root_ / "device.key"; }

private:
    std::filesystem::path root_;
};

}  // namespace ce
