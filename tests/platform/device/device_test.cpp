// Opening a Device: by the path a tool is given, from the program's own place (here: CE_DEVICE, as
// the test program lies in no device), and from a library loaded out of a device; what it refuses
// and why; and that it moves but never copies.
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <type_traits>

#include "device_fixture.h"
#include "platform/files/library.h"
#include "platform/store/registry.h"

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

// Device may be moved but never copied, and a move may not throw; these checks make the build fail
// if either rule stops holding, before any test runs.
static_assert(!std::is_copy_constructible_v<ce::Device>);
static_assert(!std::is_copy_assignable_v<ce::Device>);
static_assert(std::is_nothrow_move_constructible_v<ce::Device>);
static_assert(std::is_nothrow_move_assignable_v<ce::Device>);

// CE_DEVICE set for one scope.
class ScopedCeDevice {
  public:
    // Saves the current CE_DEVICE before changing it so that the destructor can put it back. A
    // null value unsets the variable, which is how the tests reach the "unset" case.
    explicit ScopedCeDevice(const char* value) {
        // A variable set to an empty string still counts as set, so it is saved and later restored
        // as empty rather than removed.
        if (const char* old = ::getenv("CE_DEVICE")) saved_ = old;
        if (value != nullptr) {
            ::setenv("CE_DEVICE", value, 1);
        } else {
            ::unsetenv("CE_DEVICE");
        }
    }
    // Copies are deleted so that two guards can never both restore the same saved value when they
    // are destroyed.
    ScopedCeDevice(const ScopedCeDevice&) = delete;
    ScopedCeDevice& operator=(const ScopedCeDevice&) = delete;
    // Restores exactly what the constructor found: the old value if there was one, and otherwise
    // no variable at all, even if the test set one in between.
    ~ScopedCeDevice() {
        if (saved_) {
            ::setenv("CE_DEVICE", saved_->c_str(), 1);
        } else {
            ::unsetenv("CE_DEVICE");
        }
    }

  private:
    // The CE_DEVICE value from before the guard; nullopt means the variable was absent, which
    // differs from being set to an empty string.
    std::optional<std::string> saved_;
};

// Each test gets a fresh temporary folder with a device root made at <folder>/device; SetUp stops
// the test at once if makeDeviceRoot fails.
class DeviceOpenTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(makeDeviceRoot(root)); }

    // folder is declared before root, so it is built first, and root's initializer can use
    // folder.path().
    TempFolder folder;
    ce::DeviceRoot root{folder.path() / "device"};
};

TEST_F(DeviceOpenTest, ByPathTheRootIsAbsoluteAndNormal) {
    const fs::path saved = fs::current_path();
    fs::current_path(folder.path());
    // The relative path holds both "." and ".." parts; the opened root must still compare equal to
    // the absolute root.
    auto relative = ce::Device::open("./device/../device");
    // The working directory is restored before any assertion, so a failing ASSERT cannot leave the
    // rest of the run inside the temporary folder.
    fs::current_path(saved);
    ASSERT_TRUE(relative) << relative.error().message();
    EXPECT_EQ(relative->root().root(), root.root());
    EXPECT_TRUE(relative->registry()) << "device.db is opened on first use";
}

TEST_F(DeviceOpenTest, WhatIsNoDeviceRootIsNotFoundWithTheToolsSentence) {
    fs::create_directories(folder.path() / "empty");
    fs::create_directories(folder.path() / "no-db" / "fs");
    // There are four kinds of non-root here: an empty folder, a folder with fs but no device.db, a
    // path that does not exist, and the device.db file itself. Each gives NotFound, and the
    // message quotes the path exactly as it was given.
    for (const fs::path& dir : {folder.path() / "empty", folder.path() / "no-db",
                                folder.path() / "missing", root.dbPath()}) {
        auto device = ce::Device::open(dir);
        ASSERT_FALSE(device) << dir;
        EXPECT_EQ(device.code(), ce::Errc::NotFound) << dir;
        EXPECT_EQ(device.error().message(),
                  dir.string() + " is not a device root (make one with `cedevice create`)");
    }
}

TEST_F(DeviceOpenTest, ARootOfAnotherUserIsRefused) {
    // Giving the root to uid 65534 only works with root privileges; without them the test is
    // skipped rather than failed.
    if (::chown(root.root().c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    auto device = ce::Device::open(root.root());
    ASSERT_FALSE(device);
    EXPECT_EQ(device.code(), ce::Errc::Refused);
    EXPECT_NE(device.error().message().find("belongs to another user (uid 65534)"),
              std::string::npos)
        << device.error().message();
    // openOwn reaches the same ownership check through CE_DEVICE, so naming the foreign root there
    // is refused as well.
    const ScopedCeDevice named(root.root().c_str());
    EXPECT_EQ(ce::Device::openOwn().code(), ce::Errc::Refused);
}

TEST_F(DeviceOpenTest, OwnDeviceOfAProgramOutsideAnyDeviceIsTheOneCeDeviceNames) {
    {
        // The inner scope restores CE_DEVICE before the loop sets values of its own.
        const ScopedCeDevice named(root.root().c_str());
        auto device = ce::Device::openOwn();
        ASSERT_TRUE(device) << device.error().message();
        EXPECT_EQ(device->root().root(), root.root());
    }
    // An unset variable, an empty value and a path that does not exist all give NotFound.
    for (const char* value : {static_cast<const char*>(nullptr), "", "/nonexistent/device"}) {
        const ScopedCeDevice named(value);
        EXPECT_EQ(ce::Device::openOwn().code(), ce::Errc::NotFound) << (value ? value : "unset");
    }
}

TEST_F(DeviceOpenTest, ALibraryLoadedFromADeviceBelongsToThatDevice) {
    // The test library is copied into the device's fs folder, loaded by its device path, and the
    // address of one of its functions is given to openModule. openModule must find the device root
    // that holds the file behind that address.
    const fs::path file = root.fsDir() / "Program Files" / "Demo" / "Demo.dll";
    fs::create_directories(file.parent_path());
    fs::copy_file(DEVICE_FS_TESTLIB, file);
    auto library = ce::Library::load(root, u"\\Program Files\\Demo\\Demo.dll");
    ASSERT_TRUE(library) << library.error().message();
    const void* function = library->symbol("OrlavoTestAnswer");
    ASSERT_NE(function, nullptr);

    auto device = ce::Device::openModule(function);
    ASSERT_TRUE(device) << device.error().message();
    EXPECT_EQ(device->root().root(), root.root());
    // This test program itself lies in no device.
    EXPECT_EQ(ce::Device::openModule(reinterpret_cast<const void*>(&makeDeviceRoot)).code(),
              ce::Errc::NotFound);
}

TEST_F(DeviceOpenTest, AMoveKeepsTheConnectionTheClockAndWhatWasHandedOut) {
    auto opened = ce::Device::open(root.root());
    ASSERT_TRUE(opened);
    ce::Device device = std::move(*opened);
    auto registry = device.registry();
    ASSERT_TRUE(registry);
    // The pointer is taken before the move and compared afterwards. Because it stays equal, the
    // clock cannot live inside the moved Device object itself.
    ce::DeviceClock* clock = &device.clock();
    clock->setFake(*ce::makeFileTime(2031, 1, 2, 3, 4, 5));

    ce::Device moved = std::move(device);
    EXPECT_EQ(&moved.clock(), clock);
    EXPECT_EQ(moved.clock().localNow(), *ce::makeFileTime(2031, 1, 2, 3, 4, 5));
    auto again = moved.registry();
    ASSERT_TRUE(again);
    // The handles compare equal, and a write through the first is read back through the second, so
    // the move reused the same registry connection.
    EXPECT_EQ(*again, *registry) << "the same connection, not a new one";
    ASSERT_TRUE((*registry)->setDword(ce::RegRoot::LocalMachine, u"Test", u"Value", 7));
    EXPECT_EQ((*again)->getDword(ce::RegRoot::LocalMachine, u"Test", u"Value"), 7u);
}

struct KnobCase {
    const char* name;
    std::optional<std::uint32_t> stored;  // nullopt: no knob
    // There is one expected answer for each call; the size of this vector sets how many calls the
    // test makes.
    std::vector<bool> refusals;           // of the calls in a row
    std::optional<std::uint32_t> left;    // the knob afterwards
};

// gtest prints the case's name through this function instead of dumping raw bytes.
void PrintTo(const KnobCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultKnobTest : public DeviceOpenTest, public ::testing::WithParamInterface<KnobCase> {};

// For "Two", a stored 2 gives true, true, false, false and leaves 0, so each refusal takes one
// from the count until it reaches zero. For "Always", kFaultAlways refuses every time and stays
// unchanged. "Absent" never refuses and has no value afterwards.
TEST_P(FaultKnobTest, ACountingKnobRefusesAsOftenAsItSays) {
    const KnobCase& c = GetParam();
    auto device = ce::Device::open(root.root());
    ASSERT_TRUE(device);
    constexpr std::u16string_view kKnob = u"Test Failures";
    auto registry = device->registry();
    ASSERT_TRUE(registry);
    if (c.stored) {
        ASSERT_TRUE(
            (*registry)->setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, kKnob, *c.stored));
    }
    std::vector<bool> refusals;
    for (std::size_t i = 0; i < c.refusals.size(); ++i) {
        refusals.push_back(device->faultRefuses(kKnob));
    }
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_EQ(device->faultValue(kKnob), c.left);
}

// Test names come from param.name, so every case name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Knobs, FaultKnobTest,
    ::testing::Values(
        KnobCase{"Absent", std::nullopt, {false, false}, std::nullopt},
        KnobCase{"Zero", 0u, {false}, 0u}, KnobCase{"Two", 2u, {true, true, false, false}, 0u},
        KnobCase{"Always", ce::Device::kFaultAlways, {true, true, true}, ce::Device::kFaultAlways}),
    [](const auto& info) { return std::string(info.param.name); });

// The device has already checked the knob once before another connection stores 1. The next call
// still refuses, so the value is not cached. The call after that no longer refuses, because the
// count is used up. faultText reads a string value under the same faults key.
TEST_F(DeviceOpenTest, AKnobIsReadAfreshAtEveryCall) {
    auto device = ce::Device::open(root.root());
    ASSERT_TRUE(device);
    constexpr std::u16string_view kKnob = u"Test Failures";
    EXPECT_FALSE(device->faultRefuses(kKnob));
    // Set by another connection, as a test process sets it for the programs it starts.
    auto other = ce::Registry::open(root);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, kKnob, 1));
    ASSERT_TRUE(other->setString(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, u"Text", u"abc"));
    EXPECT_TRUE(device->faultRefuses(kKnob));
    EXPECT_FALSE(device->faultRefuses(kKnob));
    EXPECT_EQ(device->faultText(u"Text"), u"abc");
}

}  // namespace
}  // namespace orlavo::test
