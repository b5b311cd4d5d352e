// Helpers for the cross-process tests: a temporary device root per test and a child process
// (ipc_test_child) driven over pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/device_root.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

// A fresh device root with its .ipc folder, removed with everything in it at the end.
class TempDeviceRoot {
  public:
    TempDeviceRoot() { temp_.makeFolder(".ipc"); }

    const ce::DeviceRoot& device() const { return device_; }
    const std::filesystem::path& path() const { return temp_.path(); }

  private:
    TempDevice temp_{RootStart::kEmpty};
    ce::DeviceRoot device_{temp_.path()};
};

std::int64_t monotonicNs();

// One running ipc_test_child. Killed (SIGKILL) and reaped when destroyed.
class Child {
  public:
    explicit Child(const std::filesystem::path& root);

    pid_t pid() const { return process_.pid(); }

    void send(const std::string& line);
    // The next answer line, or nullopt when none comes within the time.
    std::optional<std::string> readLine(
        std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // send + the answer, skipping the "entering" of a wait; "<no answer>" when none comes.
    std::string call(const std::string& line);
    // Starts a blocking command: sends it, reads "entering", then waits until the child sleeps.
    void startWait(const std::string& line);

    void kill() { process_.kill(); }
    // Ends the child by closing its input and returns its wait status (as waitpid gives it); -1
    // when it does not end.
    int finish();

  private:
    ChildProcess process_;
};

// Splits an answer into its words.
std::vector<std::string> words(const std::string& line);

}  // namespace orlavo::test
