/*
 * Turns device paths into a store's identity. StoreIdentity::at fails when the device root cannot
 * map the path to a host file. beside takes a module's parent folder, appends the store file name
 * and goes through at. The mutex name comes from the device path alone, so modules in one folder
 * share it.
 */
#include "core/store_identity.h"

#include "platform/files/device_path.h"
#include "platform/files/module_path.h"
#include "platform/base/text.h"

namespace orlavo {

std::u16string fileMutexName(std::u16string_view storeDevicePath) {
    std::u16string name = ce::toUpper(storeDevicePath);
    for (char16_t& c : name) {
        if (c == ce::kPathSeparator) c = u'$';
    }
    return name;
}

std::optional<StoreIdentity> StoreIdentity::at(const ce::DeviceRoot& root,
                                               std::u16string_view storeDevicePath) {
    auto hostPath = ce::toHostPath(root, storeDevicePath);
    if (!hostPath) return std::nullopt;
    return StoreIdentity(root, std::u16string(storeDevicePath), std::move(*hostPath));
}

std::optional<StoreIdentity> StoreIdentity::beside(const ce::DeviceRoot& root,
                                                   std::u16string_view moduleDevicePath) {
    const std::u16string folder = ce::parentFolder(moduleDevicePath);
    // A module path with no parent folder names no store at all.
    if (folder.empty()) return std::nullopt;
    return at(root, folder + std::u16string(kStoreFileName));
}

}  // namespace orlavo
