// The device every reliability test runs on: made by `cedevice create` in a temporary folder,
// with the build's package installed by `cedevice install` when asked, and removed (its device
// service stopped first) at the end. Child processes are reliability_child roles (child_roles.h).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/locked_store.h"
#include "core/orv_item.h"
#include "platform/store/device_log.h"
#include "platform/files/device_root.h"
#include "platform/notify/notifications.h"
#include "platform/base/time.h"
#include "platform/device/device.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_device.h"

namespace orlavo::reliability {

// The duration of the runs that `make stress` lengthens: ORLAVO_STRESS_SECONDS, default 10.
std::chrono::seconds stressDuration();
// Whether this run is longer than the default one (a stress run).
bool isStressRun();

enum class DeviceSetup {
    kBare,        // the platform's folders, registry and phone; the product folder without files
    kEngineOnly,  // the product folder with the engine Orlavo.dll alone: nothing else runs
    kInstalled,   // the build's package installed by the device's installer
};

struct NotificationEntry {
    ce::NotificationHandle handle = 0;
    ce::NotificationTrigger trigger;
};

class ReliabilityDevice {
  public:
    explicit ReliabilityDevice(DeviceSetup setup);
    ~ReliabilityDevice();
    ReliabilityDevice(const ReliabilityDevice&) = delete;
    ReliabilityDevice& operator=(const ReliabilityDevice&) = delete;

    const ce::DeviceRoot& root() const { return root_; }
    std::string dir() const { return root_.root().string(); }
    std::filesystem::path host(std::u16string_view devicePath) const;
    const std::filesystem::path& scratch() const { return folder_.path(); }

    StoreIdentity storeIdentity() const;
    LockedStore lockedStore(std::uint32_t lockTimeoutMs = 60'000) const;
    void saveStore(const std::vector<ORVItem>& events) const;
    // The store file's bytes; empty when it is missing or no file.
    std::vector<std::uint8_t> storeBytes() const;
    void writeFile(std::u16string_view devicePath, const std::vector<std::uint8_t>& bytes) const;

    // A built program run to its end in the scratch folder.
    test::ProgramResult run(const std::vector<std::string>& args) const;
    test::ProgramResult cedevice(std::vector<std::string> args) const;

    // `cedevice start`: the service's pid. stopService() is also done at the end.
    pid_t startService();
    void stopService();

    ce::FileTime now() const;
    void setClock(ce::FileTime localNow) const;
    // Whether a program of the device (one below its fs/ folder) runs.
    bool programRuns() const;

    std::vector<NotificationEntry> notifications() const;
    // Those that start the installed runner.
    std::vector<NotificationEntry> runnerNotifications() const;
    // The handle the database hands out next (a probe entry is set and cleared again); handles
    // count up by one with every set.
    ce::NotificationHandle probeHandle() const;
    std::vector<ce::LogEntry> log(std::string_view kind = {}) const;

    // reliability_child ROLE <device> ARGS...
    std::unique_ptr<test::ChildProcess> child(const std::string& role,
                                              const std::vector<std::string>& args = {}) const;

  private:
    // The device as a tool opens it; opened on first use.
    ce::Device& device() const;

    test::TempFolder folder_;
    ce::DeviceRoot root_;
    mutable std::optional<ce::Device> device_;
    bool serviceStarted_ = false;
};

using test::eventually;

// The key=value fields of a child's "done ..." line.
std::map<std::string, std::string> fieldsOf(const std::string& line);
long fieldNumber(const std::map<std::string, std::string>& fields, const std::string& key);

// A once event that starts the program with the parameters at that time.
ORVItem programEvent(std::uint32_t uid, ce::FileTime time, std::u16string program,
                     std::u16string parameters);

}  // namespace orlavo::reliability
