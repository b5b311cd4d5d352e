// The connection a process keeps for the calls given only a device root (clock, log) must always be
// one to the device asked for: never one to another device, nor to a device.db that was removed
// and made anew at the same place.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/store/clock.h"
#include "platform/store/device_log.h"

namespace orlavo::test {
namespace {

constexpr ce::FileTime kMinute = ce::kTicksPerMinute;

// The device clock's offset from the host clock, in ticks; the device's local time is read through
// its root.
std::int64_t offsetFromHost(const ce::DeviceRoot& root) {
    return static_cast<std::int64_t>(ce::localNow(&root) - ce::hostLocalNow());
}

// A separate DeviceDb is opened here to count log entries; if the database cannot be opened or the
// log cannot be read, the count is 0.
std::size_t logEntries(const ce::DeviceRoot& root) {
    auto db = ce::DeviceDb::open(root);
    return db ? ce::readLog(*db).value_or(std::vector<ce::LogEntry>{}).size() : 0;
}

class SharedConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(makeDeviceRoot(a));
        ASSERT_TRUE(makeDeviceRoot(b));
    }

    TempFolder folder;
    // Both device roots lie in one temporary folder, and SetUp makes each a device.
    ce::DeviceRoot a{folder.path() / "a"};
    ce::DeviceRoot b{folder.path() / "b"};
};

TEST_F(SharedConnectionTest, OneDeviceKeepsItsConnection) {
    const auto first = ce::DeviceDb::processShared(a);
    ASSERT_TRUE(first);
    // A second request for the same device returns the very same connection object.
    EXPECT_EQ(ce::DeviceDb::processShared(a), first);
}

TEST_F(SharedConnectionTest, EachDeviceIsReadFromItsOwnDatabase) {
    ASSERT_TRUE(ce::setClock(a, ce::hostLocalNow() + ce::kTicksPerDay));
    // The second round reads through connections the first round already opened, and each device
    // must still answer with its own clock.
    for (int round = 0; round < 2; ++round) {
        // A tolerance of one minute absorbs the time that passes between the two clock reads.
        EXPECT_NEAR(offsetFromHost(a), static_cast<std::int64_t>(ce::kTicksPerDay), kMinute);
        EXPECT_NEAR(offsetFromHost(b), 0, kMinute);
    }
    ASSERT_TRUE(ce::appendLog(b, "test", nlohmann::json::object()));
    EXPECT_EQ(logEntries(a), 0u);
    EXPECT_EQ(logEntries(b), 1u);
}

TEST_F(SharedConnectionTest, ADeviceMadeAnewAtTheSamePlaceIsNotReadFromTheOldFile) {
    ASSERT_TRUE(ce::setClock(a, ce::hostLocalNow() + ce::kTicksPerDay));
    ASSERT_TRUE(ce::appendLog(a, "old", nlohmann::json::object()));
    EXPECT_NEAR(offsetFromHost(a), static_cast<std::int64_t>(ce::kTicksPerDay), kMinute);

    // The device is removed and made anew at the same path, so any connection kept to the old file
    // would show the old clock and log.
    std::filesystem::remove_all(a.root());
    ASSERT_TRUE(makeDeviceRoot(a));
    EXPECT_NEAR(offsetFromHost(a), 0, kMinute) << "the new device's clock was never set";
    ASSERT_TRUE(ce::appendLog(a, "new", nlohmann::json::object()));
    EXPECT_EQ(logEntries(a), 1u) << "the entry went to the new device.db";
}

TEST_F(SharedConnectionTest, ARemovedDeviceHasNoConnection) {
    ASSERT_TRUE(ce::DeviceDb::processShared(a));
    std::filesystem::remove_all(a.root());
    // Once the device folder is gone, no shared connection is given, and writing to the log fails.
    EXPECT_FALSE(ce::DeviceDb::processShared(a));
    EXPECT_FALSE(ce::appendLog(a, "gone", nlohmann::json::object()));
}

}  // namespace
}  // namespace orlavo::test
