// Helpers of the orlavoctl tests: running orlavoctl as a process, store files
// written by the core's list save, and throw-away devices with the product folder (and the engine,
// when the build has one).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/orv_item.h"
#include "platform/files/device_root.h"
#include "platform/base/time.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

struct CtlResult {
    int exitCode = -1;  // -1 when it ended by a signal
    std::string out;
    std::string err;

    // stdout as JSON; a failed test when it is not JSON.
    nlohmann::json json() const;
};

// Runs orlavoctl with the arguments, waiting for it to end.
CtlResult runCtl(const std::vector<std::string>& args);

// The same started in the background; finish() waits and collects. Killed when dropped running.
class CtlProcess {
  public:
    explicit CtlProcess(const std::vector<std::string>& args);
    ~CtlProcess() { program_.kill(); }

    bool running() { return program_.running(); }
    CtlResult finish();

  private:
    TempFolder output_{"orlavoctl-test"};
    RunningProgram program_;
};

// The local time of a "YYYY-MM-DD HH:MM:SS" text; the test fails for a bad one.
ce::FileTime at(const char* text);

// A record with the defaults of a new event and the given uid.
ORVItem record(std::uint32_t uid);

// Saves the records, in this order, as a store file through the core's list.
void saveStore(const std::filesystem::path& file, const std::vector<ORVItem>& records);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A device made as `cedevice create` makes one, with "\Program Files\Orlavo" and, when the build
// has the engine, its "Orlavo.dll"; its clock stands at `now`.
class TestDevice {
  public:
    explicit TestDevice(ce::FileTime now = at("2009-04-27 10:30:15"));
    const std::string& dir() const { return dir_; }
    ce::DeviceRoot root() const { return ce::DeviceRoot(dir_); }
    std::filesystem::path storeFile() const;
    static bool hasEngine();

    // The time triggers the engine has set, as their start times.
    std::vector<ce::FileTime> armedTimes() const;

  private:
    TempFolder folder_{"orlavoctl-test"};
    std::string dir_;
};

}  // namespace orlavo::test
