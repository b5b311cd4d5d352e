#include <cstdio>

#include "device/cedevice/cedevice_commands.h"
#include "platform/files/device_path.h"
#include "platform/files/private_root.h"

namespace orlavo::device {

int fail(std::string_view message) {
    std::fprintf(stderr, "cedevice: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

std::optional<ce::DeviceRoot> deviceRootArgument(const std::string& dir) {
    std::error_code ec;
    const auto root = std::filesystem::absolute(dir, ec);
    if (ec || !ce::isDeviceRoot(root)) {
        fail(dir + " is not a device root (make one with `cedevice create`)");
        return std::nullopt;
    }
    ce::DeviceRoot device(root.lexically_normal());
    if (const ce::Status claim = ce::claimDeviceRoot(device); !claim) {
        fail(claim.error().message());
        return std::nullopt;
    }
    return device;
}

}  // namespace orlavo::device
