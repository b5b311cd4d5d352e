// Helpers of the engine library tests: a throw-away device with the engine installed in it, the
// store written through the product's list, the device's notifications, and child processes that
// load the engine as the editor and the runner do.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/orv_item.h"
#include "platform/files/device_root.h"
#include "platform/files/library.h"
#include "platform/ipc/named_event.h"
#include "platform/notify/notifications.h"
#include "platform/store/registry.h"
#include "platform/base/time.h"
#include "platform/device/device.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

// A fixed device time: Monday 10 March 2031 08:00:00. Tests set the device clock to it, so the
// times they expect do not depend on the host's clock.
ce::FileTime deviceStart();
// deviceStart() plus whole minutes.
ce::FileTime minutesAfterStart(std::int64_t minutes);

// An enabled once event that sends an SMS.
ORVItem onceEvent(std::uint32_t uid, ce::FileTime time);

struct Notification {
    ce::NotificationHandle handle = 0;
    ce::NotificationTrigger trigger;
};

// A temporary device root: device.db with the registry, fs/ with "\Program Files", and the engine
// library copied into "\Program Files\<folder>\Orlavo.dll". Removed at the end.
class EngineDevice {
  public:
    explicit EngineDevice(const std::string& folder = "Orlavo");

    const ce::DeviceRoot& root() const { return root_; }
    const std::filesystem::path& path() const { return root_.root(); }
    // The device as a tool opens it; opened on first use.
    ce::Device& device() const;
    // "\Program Files\<folder>\" and the library, runner and store in it.
    std::u16string folderPath() const;
    std::u16string libraryPath() const;
    std::u16string runnerPath() const;
    std::filesystem::path hostFolder() const;
    std::u16string storeMutexName() const;
    std::u16string calculationMutexName() const;
    // Held by the worker that waits to recalculate next.
    std::u16string waitMutexName() const;
    std::u16string changeEventName() const;

    // Sets the device clock to deviceStart().
    void setClockToStart() const;
    // Saves the events as the store, in this order, with their uids.
    void writeStore(const std::vector<ORVItem>& events) const;
    // The "Active" value of the engine's registration key.
    void setActive(std::uint32_t value) const;
    void setRegistryDword(ce::RegRoot root, std::u16string_view key, std::u16string_view name,
                          std::uint32_t value) const;

    // Loads the installed library in this process.
    std::optional<ce::Library> load() const;

    // The change event, created so that the engine finds a listener. Create it before the
    // recalculation to be waited for is requested.
    ce::NamedEvent listen() const;

    std::vector<Notification> notifications() const;
    // Those that start this engine's runner.
    std::vector<Notification> runnerNotifications() const;
    // The handle the database hands out next (a probe entry is set and cleared again). Handles
    // count up by one with every set, so the difference of two probes, less one, is the number
    // of entries set in between.
    ce::NotificationHandle probeHandle() const;

  private:
    std::string folder_;
    TempDevice temp_{RootStart::kEmpty};
    ce::DeviceRoot root_{temp_.path()};
    mutable std::optional<ce::Device> device_;
};

// One running engine_test_child on the device; killed and reaped when destroyed.
class EngineChild {
  public:
    // `environment` changes the test's own environment for the child ("NAME=value").
    EngineChild(const EngineDevice& device, const std::u16string& libraryPath,
                const std::vector<std::string>& environment = {});

    void send(const std::string& line);
    // The next answer line, or nullopt when none comes in time.
    std::optional<std::string> readLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        return process_.readLine(timeout);
    }
    // The exit code once the child ended (-1 after a signal); nullopt when it has not ended in
    // time.
    std::optional<int> waitExit(std::chrono::milliseconds timeout) {
        return process_.waitExit(timeout);
    }

  private:
    ChildProcess process_;
};

}  // namespace orlavo::test
