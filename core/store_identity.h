// Where a device's event store lives and what guards it: the store "storage.dat" in the folder of
// the programs, its host file, and the name of its file mutex. Editor, runner and engine all lie in
// that folder, so they all arrive at the same store and the same mutex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/device_root.h"

namespace orlavo {

inline constexpr std::u16string_view kStoreFileName = u"storage.dat";

// Every wait on the store's file mutex gives up after this long.
inline constexpr std::uint32_t kFileLockTimeoutMs = 180'000;

// The file mutex of a store: its device path in upper case with every "\" replaced by "$"
// ("\Program Files\Orlavo\storage.dat" -> "$PROGRAM FILES$ORLAVO$STORAGE.DAT").
std::u16string fileMutexName(std::u16string_view storeDevicePath);

class StoreIdentity {
  public:
    // The store at that device path; nullopt when the path cannot name a file of the device.
    static std::optional<StoreIdentity> at(const ce::DeviceRoot& root,
                                           std::u16string_view storeDevicePath);
    // The store beside a module (program or library) of the device: its folder + "storage.dat".
    static std::optional<StoreIdentity> beside(const ce::DeviceRoot& root,
                                               std::u16string_view moduleDevicePath);

    const ce::DeviceRoot& root() const { return root_; }
    const std::u16string& devicePath() const { return devicePath_; }
    const std::filesystem::path& hostPath() const { return hostPath_; }
    const std::u16string& mutexName() const { return mutexName_; }

  private:
    StoreIdentity(ce::DeviceRoot root, std::u16string devicePath, std::filesystem::path hostPath)
        : root_(std::move(root)),
          devicePath_(std::move(devicePath)),
          hostPath_(std::move(hostPath)),
          mutexName_(fileMutexName(devicePath_)) {}

    ce::DeviceRoot root_;
    std::u16string devicePath_;
    std::filesystem::path hostPath_;
    std::u16string mutexName_;
};

}  // namespace orlavo
