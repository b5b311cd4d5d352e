// A program's handle on its device: the device root, the device.db connection with the registry on
// it, the device clock and the test fault knobs. Every program reaches its device through one.
//
// Lifetime rules:
// - A program opens its Device once at start and passes it down by reference: Device::openOwn()
//   for a program of the device (found from its own location, or CE_DEVICE), Device::open(DIR) for
//   a tool or test given the root, Device::openModule() for a library with fixed exports that
//   cannot be handed one (it belongs to the device that holds its own file).
// - Move-only. A moved-from Device may only be destroyed or assigned to. What a Device hands out
//   lives as long as the Device and stays valid through a move: root() and clock() always,
//   registry() and db() until closeDb().
// - device.db is opened on first use, not by open(): a tool that only starts a program or resolves
//   a path never touches it. When device.db was replaced since (a device made anew at the same
//   place), the next use opens the new file.
// - Its connection calls are serialised by the handle, so threads may share a Device; a thread
//   that works on device.db much of the time opens its own (the engine's worker does). The fake
//   clock and its hooks are set up before the code under test runs, from one thread. No
//   transaction spans two calls.
// - Nothing here throws; the calls that can fail return the cause.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/device/device_clock.h"
#include "platform/files/device_root.h"
#include "platform/store/device_db.h"
#include "platform/store/registry.h"

namespace ce {

class Device {
  public:
    // The device root at `dir` (made absolute), claimed for the process (see claimDeviceRoot).
    // NotFound when `dir` is no device root, Refused when it belongs to another user, Io when it
    // cannot be made private.
    static Result<Device> open(const std::filesystem::path& dir);

    // The device of this program: the one whose fs/ holds the program's own file, else the one
    // CE_DEVICE names; claimed as by open(). NotFound when neither names a device root.
    static Result<Device> openOwn();

    // The device whose fs/ holds the loaded file (program or library) that contains `address`,
    // e.g. one of a library's own functions, whatever process loaded it. Not claimed: the library
    // runs in a process that is not its own. NotFound when that file lies in no device.
    static Result<Device> openModule(const void* address);

    Device(Device&& other) noexcept;
    Device& operator=(Device&& other) noexcept;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device();

    const DeviceRoot& root() const;

    // The registry on the device's connection; the cause when device.db cannot be opened.
    Result<Registry*> registry();
    // The connection itself, for the platform's own tables.
    Result<DeviceDb*> db();
    // Closes the connection now, for a program that must be done with device.db before it goes
    // on (the device service before it lets another one start); the next use opens it again.
    void closeDb();

    DeviceClock& clock();

    // Test fault knobs: values under HKEY_LOCAL_MACHINE "Platform\Faults" (kRegFaultsKey), read
    // afresh at every call. A counting knob refuses a call while its DWORD is not 0 and is
    // counted down each time, except at kFaultAlways; an absent knob or an unreadable registry
    // refuses nothing.
    static constexpr std::uint32_t kFaultAlways = 0xFFFFFFFF;
    [[nodiscard]] bool faultRefuses(std::u16string_view knob);
    std::optional<std::uint32_t> faultValue(std::u16string_view knob);
    std::optional<std::u16string> faultText(std::u16string_view knob);

  private:
    struct State;
    explicit Device(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

// Says on stderr, as "<program>: <message>", why the program's own device could not be opened;
// nothing when there simply is none (NotFound), which a program outside any device takes quietly.
void reportOwnDeviceError(const Error& error);

}  // namespace ce
