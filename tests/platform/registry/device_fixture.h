// A fixture with a fresh device root: device.db with the registry's tables and the device key.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/store/data_protection.h"
#include "platform/store/device_db.h"
#include "platform/store/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

inline bool makeDeviceRoot(const ce::DeviceRoot& root) {
    // The folder is made first. The && chain stops at the first step that fails, so a false result
    // may leave a partly built root.
    std::filesystem::create_directories(root.fsDir());
    auto db = ce::DeviceDb::open(root, ce::DeviceDb::OpenMode::Create);
    return db && ce::Registry::ensureSchema(*db) && ce::createDeviceKey(root);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeDeviceRoot(root));
        auto opened = ce::Registry::open(root);
        ASSERT_TRUE(opened);
        // The registry is held in an optional because it can only be opened after SetUp has built
        // the root.
        registry.emplace(std::move(*opened));
    }

    ce::Registry& reg() { return *registry; }

    // folder is declared before root, so it is constructed first and root can take its path.
    TempFolder folder;
    ce::DeviceRoot root{folder.path()};
    std::optional<ce::Registry> registry;
};

}  // namespace orlavo::test
