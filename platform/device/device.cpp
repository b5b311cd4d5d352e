/*
 * Opens and holds a program's Device: it finds a device root, claims it where required, and builds
 * one heap State that owns the root, the device.db connection over it and the clock over that
 * connection. The three open paths differ only in how the root is found and whether it is claimed.
 * The accessors forward to State, and the fault-knob calls read registry DWORDs through the same
 * connection, with faultRefuses also counting them down.
 */
#include "platform/device/device.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/device/device_connection.h"
#include "platform/files/device_path.h"
#include "platform/files/module_path.h"
#include "platform/files/private_root.h"

namespace ce {

namespace fs = std::filesystem;

// On the heap, so that the connection and the clock keep their addresses when the Device moves.
struct Device::State {
    explicit State(DeviceRoot deviceRoot) : root(std::move(deviceRoot)) {}

    const DeviceRoot root;
    // Declaration order matters: connection keeps a reference to root and clock keeps one to
    // connection, so each must be built after the member it refers to.
    DeviceConnection connection{root};
    DeviceClock clock{connection};
};

namespace {

Result<DeviceRoot> claimed(DeviceRoot root) {
    if (Status claim = claimDeviceRoot(root); !claim) return claim.error();
    return root;
}

// The device whose fs/ holds this program's file, else the one CE_DEVICE names.
std::optional<DeviceRoot> locateOwnRoot() {
    std::error_code ec;
    // The program's own file is read from the kernel's link. When that fails or the file lies in
    // no device, CE_DEVICE is tried.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (auto root = deviceRootOf(self)) return root;
    }
    const char* named = std::getenv("CE_DEVICE");
    if (named == nullptr || *named == '\0') return std::nullopt;
    // Made absolute now: the process may change its working folder later.
    const fs::path root = fs::absolute(named, ec);
    if (ec || !isDeviceRoot(root)) return std::nullopt;
    // lexically_normal drops . and .. segments so that the root is held in normal form.
    return DeviceRoot(root.lexically_normal());
}

}  // namespace

Device::Device(std::unique_ptr<State> state) : state_(std::move(state)) {}
// A moved-from Device is left with a null state_, so only destruction or assignment may follow.
Device::Device(Device&& other) noexcept = default;
Device& Device::operator=(Device&& other) noexcept = default;
Device::~Device() = default;

Result<Device> Device::open(const fs::path& dir) {
    std::error_code ec;
    const fs::path root = fs::absolute(dir, ec);
    if (ec || !isDeviceRoot(root)) {
        return Error::of(Errc::NotFound, "",
                         dir.string() + " is not a device root (make one with `cedevice create`)");
    }
    // Claiming follows the root check, so a path that is no device root yields NotFound rather
    // than a claim error.
    auto claim = claimed(DeviceRoot(root.lexically_normal()));
    if (!claim) return claim.error();
    return Device(std::make_unique<State>(std::move(*claim)));
}

Result<Device> Device::openOwn() {
    auto root = locateOwnRoot();
    if (!root) {
        return Error::of(Errc::NotFound, "",
                         "this program lies in no device and CE_DEVICE names no device root");
    }
    auto claim = claimed(std::move(*root));
    if (!claim) return claim.error();
    return Device(std::make_unique<State>(std::move(*claim)));
}

Result<Device> Device::openModule(const void* address) {
    const auto file = loadedFileOf(address);
    auto root = file ? deviceRootOf(*file) : std::nullopt;
    if (!root) {
        return Error::of(Errc::NotFound, file ? file->string() : std::string("this module"),
                         "lies in no device");
    }
    return Device(std::make_unique<State>(std::move(*root)));
}

const DeviceRoot& Device::root() const {
    return state_->root;
}

Result<Registry*> Device::registry() {
    return state_->connection.registry();
}

Result<DeviceDb*> Device::db() {
    return state_->connection.db();
}

void Device::closeDb() {
    state_->connection.close();
}

DeviceClock& Device::clock() {
    return state_->clock;
}

bool Device::faultRefuses(std::u16string_view knob) {
    auto registry = this->registry();
    if (!registry) return false;
    const auto count = (*registry)->getDword(RegRoot::LocalMachine, kRegFaultsKey, knob);
    if (!count || *count == 0) return false;
    // Example: a knob at 3 refuses this call and is left at 2. Two more calls take it to 0, after
    // which calls pass. A failed write is ignored, so this call is still refused.
    if (*count != kFaultAlways) {
        (void)(*registry)->setDword(RegRoot::LocalMachine, kRegFaultsKey, knob, *count - 1);
    }
    return true;
}

std::optional<std::uint32_t> Device::faultValue(std::u16string_view knob) {
    auto registry = this->registry();
    if (!registry) return std::nullopt;
    return (*registry)->getDword(RegRoot::LocalMachine, kRegFaultsKey, knob);
}

std::optional<std::u16string> Device::faultText(std::u16string_view knob) {
    auto registry = this->registry();
    if (!registry) return std::nullopt;
    return (*registry)->getString(RegRoot::LocalMachine, kRegFaultsKey, knob);
}

void reportOwnDeviceError(const Error& error) {
    // program_invocation_short_name is glibc's name of the running program, without its folder.
    if (error.code == Errc::NotFound) return;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.message().c_str());
}

}  // namespace ce
