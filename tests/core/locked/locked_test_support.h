// Helpers of the locked-store tests: a throw-away device with the store's folder, and child
// processes (locked_store_child) read line by line.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/locked_store.h"
#include "core/store_identity.h"
#include "locked_test_values.h"
#include "platform/device/device.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

// A temporary device root with fs/Program Files/Orlavo and .ipc, removed at the end; its Device's
// clock stands at the test's fixed conversion time.
class TempStoreDevice {
  public:
    TempStoreDevice();

    const std::filesystem::path& path() const { return temp_.path(); }
    ce::DeviceRoot root() const { return temp_.root(); }
    StoreIdentity identity() const;
    std::filesystem::path storeFile() const { return identity().hostPath(); }
    // Access with the test's fixed conversion clock.
    LockedStore store(std::uint32_t lockTimeoutMs = kFileLockTimeoutMs) const;
    ce::Device& device() const;
    // Names in the store's folder besides the store (left-over temporary files).
    std::vector<std::string> strayFiles() const;

  private:
    TempDevice temp_;
    mutable std::optional<ce::Device> device_;
};

// Saves a store of three events through a plain list: uid 1 monthly SMS, uid 2 weekly call
// forwarding, uid 3 once run-program, each with the cleared run state.
void saveSampleStore(const TempStoreDevice& device);
inline constexpr std::uint32_t kSampleUids[] = {1, 2, 3};

// One running locked_store_child; killed with SIGKILL and reaped when destroyed.
class StoreChild {
  public:
    StoreChild(const TempStoreDevice& device, const std::vector<std::string>& args);

    // The next line the child wrote, or nullopt when none comes in time (or it ended).
    std::optional<std::string> readLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return process_.readLine(timeout);
    }
    // The exit code once the child ended by itself (-1 for a signal); nullopt when it has not
    // ended in time.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        return process_.waitExit(timeout);
    }
    void kill() { process_.kill(); }

  private:
    ChildProcess process_;
};

}  // namespace orlavo::test
