#include <cstdio>

#include "device/cedevice/cedevice_commands.h"

namespace orlavo::device {

int fail(std::string_view message) {
    std::fprintf(stderr, "cedevice: %.*s\n", static_cast<int>(message.size()), message.data());
    return 1;
}

std::optional<ce::Device> deviceArgument(const std::string& dir) {
    auto device = ce::Device::open(dir);
    if (!device) {
        fail(device.error().message());
        return std::nullopt;
    }
    return std::move(*device);
}

}  // namespace orlavo::device
