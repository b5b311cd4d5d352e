// Helpers of the locked-store tests: a throw-away device with the store's folder, and child
// processes (locked_store_child) started with fork+exec and read line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/locked_store.h"
#include "core/store_identity.h"
#include "locked_test_values.h"
#include "platform/device/device.h"

namespace orlavo::test {

// <tmp>/orlavo-locked-XXXXXX with fs/Program Files/Orlavo, .ipc and an empty device.db, removed at
// the end; its Device's clock stands at the test's fixed conversion time.
class TempStoreDevice {
  public:
    TempStoreDevice();
    ~TempStoreDevice();
    TempStoreDevice(const TempStoreDevice&) = delete;
    TempStoreDevice& operator=(const TempStoreDevice&) = delete;

    const std::filesystem::path& path() const { return path_; }
    ce::DeviceRoot root() const { return ce::DeviceRoot(path_); }
    StoreIdentity identity() const;
    std::filesystem::path storeFile() const { return identity().hostPath(); }
    // Access with the test's fixed conversion clock.
    LockedStore store(std::uint32_t lockTimeoutMs = kFileLockTimeoutMs) const;
    ce::Device& device() const;
    // Names in the store's folder besides the store (left-over temporary files).
    std::vector<std::string> strayFiles() const;

  private:
    std::filesystem::path path_;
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
    ~StoreChild();
    StoreChild(const StoreChild&) = delete;
    StoreChild& operator=(const StoreChild&) = delete;

    // The next line the child wrote, or nullopt when none comes in time (or it ended).
    std::optional<std::string> readLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The exit code once the child ended by itself (-1 for a signal); nullopt when it has not
    // ended in time.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void kill();

  private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    int fromChild_ = -1;
    std::string buffered_;
};

}  // namespace orlavo::test
