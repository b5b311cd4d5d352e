// A Device's connection must always be one to its own device: never one to another device, nor to
// a device.db that was removed and made anew at the same place.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "platform/device/device.h"
#include "platform/store/clock.h"
#include "platform/store/device_log.h"

namespace orlavo::test {
namespace {

// Tolerance for clock comparisons, so that time passing during the test does not count.
constexpr ce::FileTime kMinute = ce::kTicksPerMinute;

// Device local time minus host local time, in ticks. The unsigned difference, cast back, gives a
// negative value when the device is behind the host.
std::int64_t offsetFromHost(ce::Device& device) {
    return static_cast<std::int64_t>(device.clock().localNow() - ce::hostLocalNow());
}

// Reads through its own new connection, so it sees what is in the file at the root, independent of
// any Device. Gives 0 when the file cannot be opened or read.
std::size_t logEntries(const ce::DeviceRoot& root) {
    auto db = ce::DeviceDb::open(root);
    return db ? ce::readLog(*db).value_or(std::vector<ce::LogEntry>{}).size() : 0;
}

// Writes through the Device's own connection; false when the Device has none.
bool log(ce::Device& device, std::string_view kind) {
    auto db = device.db();
    return db && ce::appendLog(**db, kind, nlohmann::json::object());
}

ce::Device openDevice(const ce::DeviceRoot& root) {
    auto device = ce::Device::open(root.root());
    EXPECT_TRUE(device) << device.error().message();
    return std::move(*device);
}

// Two separate device roots in one temporary folder, to show that connections never cross between
// them.
class DeviceConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(makeDeviceRoot(a));
        ASSERT_TRUE(makeDeviceRoot(b));
    }

    TempFolder folder;
    ce::DeviceRoot a{folder.path() / "a"};
    ce::DeviceRoot b{folder.path() / "b"};
};

TEST_F(DeviceConnectionTest, OneDeviceKeepsItsConnection) {
    ce::Device device = openDevice(a);
    const auto first = device.db();
    ASSERT_TRUE(first);
    // Each call hands out the same connection rather than opening a new one.
    EXPECT_EQ(*device.db(), *first);
    EXPECT_EQ(&(*device.registry())->db(), *first) << "the registry is on the same connection";
}

TEST_F(DeviceConnectionTest, EachDeviceIsReadFromItsOwnDatabase) {
    ce::Device deviceA = openDevice(a);
    ce::Device deviceB = openDevice(b);
    ASSERT_TRUE(deviceA.clock().set(ce::hostLocalNow() + ce::kTicksPerDay));
    // Read twice so that repeated use still reaches each device's own database.
    for (int round = 0; round < 2; ++round) {
        EXPECT_NEAR(offsetFromHost(deviceA), static_cast<std::int64_t>(ce::kTicksPerDay), kMinute);
        EXPECT_NEAR(offsetFromHost(deviceB), 0, kMinute);
    }
    ASSERT_TRUE(log(deviceB, "test"));
    EXPECT_EQ(logEntries(a), 0u);
    EXPECT_EQ(logEntries(b), 1u);
}

TEST_F(DeviceConnectionTest, ADeviceMadeAnewAtTheSamePlaceIsNotReadFromTheOldFile) {
    ce::Device device = openDevice(a);
    ASSERT_TRUE(device.clock().set(ce::hostLocalNow() + ce::kTicksPerDay));
    ASSERT_TRUE(log(device, "old"));
    auto oldRegistry = device.registry();
    ASSERT_TRUE(oldRegistry);
    EXPECT_NEAR(offsetFromHost(device), static_cast<std::int64_t>(ce::kTicksPerDay), kMinute);

    std::filesystem::remove_all(a.root());
    // A new device.db at the same path: the Device has to notice it and connect to the new file.
    ASSERT_TRUE(makeDeviceRoot(a));
    EXPECT_NEAR(offsetFromHost(device), 0, kMinute) << "the new device's clock was never set";
    ASSERT_TRUE(log(device, "new"));
    EXPECT_EQ(logEntries(a), 1u) << "the entry went to the new device.db";
    auto newRegistry = device.registry();
    ASSERT_TRUE(newRegistry);
    // A new registry object comes with the new connection.
    EXPECT_NE(*newRegistry, *oldRegistry);
    ASSERT_TRUE((*newRegistry)->setDword(ce::RegRoot::LocalMachine, u"Test", u"Value", 1));
    // What was handed out before stays usable; it only reaches the removed file.
    EXPECT_EQ((*oldRegistry)->getDword(ce::RegRoot::LocalMachine, u"Test", u"Value"), std::nullopt);
    // A registry opened separately confirms that the value went to the new file.
    auto other = ce::Registry::open(a);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getDword(ce::RegRoot::LocalMachine, u"Test", u"Value"), 1u);
}

TEST_F(DeviceConnectionTest, ARemovedDeviceHasNoConnection) {
    ce::Device device = openDevice(a);
    ASSERT_TRUE(device.db());
    std::filesystem::remove_all(a.root());
    const auto db = device.db();
    ASSERT_FALSE(db);
    // Both the connection and the registry report NotFound instead of making a new database.
    EXPECT_EQ(db.code(), ce::Errc::NotFound);
    EXPECT_EQ(device.registry().code(), ce::Errc::NotFound);
    EXPECT_FALSE(log(device, "gone"));
}

TEST_F(DeviceConnectionTest, AnEmptiedDatabaseGetsNoRegistryFromAClockRead) {
    // What checks device.db for damage tells an emptied one by its missing registry: reading the
    // clock must not make one.
    std::filesystem::resize_file(a.dbPath(), 0);
    ce::Device device = openDevice(a);
    (void)device.clock().localNow();
    auto db = ce::DeviceDb::open(a);
    ASSERT_TRUE(db);
    auto q = db->prepare("SELECT 1 FROM sqlite_master WHERE name = 'reg_keys'");
    ASSERT_TRUE(q);
    // Done on the first step means no row was returned, so reg_keys was not created.
    EXPECT_EQ(q->step(), ce::Query::Step::Done);
}

TEST_F(DeviceConnectionTest, ClosingEndsTheConnectionAndTheNextUseOpensAgain) {
    ce::Device device = openDevice(a);
    ASSERT_TRUE(log(device, "before"));
    // The write-ahead log file must be gone after closing.
    device.closeDb();
    // A closed WAL database leaves no side files behind.
    EXPECT_FALSE(std::filesystem::exists(a.root() / "device.db-wal"));
    // The next use opens a new connection, and both entries end up in the same file.
    ASSERT_TRUE(log(device, "after"));
    EXPECT_EQ(logEntries(a), 2u);
}

}  // namespace
}  // namespace orlavo::test
