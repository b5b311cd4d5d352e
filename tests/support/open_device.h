// A test's own Device on a device root, opened by path as a tool opens it. A root that cannot be
// opened fails the test and ends it at once: nothing after could run on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/device/device.h"

namespace orlavo::test {

inline ce::Device openDevice(const std::filesystem::path& root) {
    auto device = ce::Device::open(root);
    if (!device) {
        ADD_FAILURE() << device.error().message();
        std::abort();
    }
    return std::move(*device);
}

}  // namespace orlavo::test
