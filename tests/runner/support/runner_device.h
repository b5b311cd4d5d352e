// A throw-away device for the runner's tests: made by `cedevice create`, with OrlavoUtil.exe and a
// stand-in engine library (its CalculateEvents notes "calculate" in the device log) in
// "\Program Files\Orlavo" - or the whole product installed from the build by `cedevice install` -
// and a probe program "\Windows\probe.exe" for run-program events.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/orv_item.h"
#include "platform/store/device_log.h"
#include "platform/device/device.h"
#include "platform/files/device_root.h"
#include "platform/files/process.h"
#include "platform/base/time.h"
#include "tests/support/temp_device.h"

namespace orlavo::test {

inline constexpr std::u16string_view kOrlavoFolder = u"\\Program Files\\Orlavo\\";
inline constexpr std::u16string_view kRunnerPath = u"\\Program Files\\Orlavo\\OrlavoUtil.exe";
inline constexpr std::u16string_view kStorePath = u"\\Program Files\\Orlavo\\storage.dat";
inline constexpr std::u16string_view kSyncPath = u"\\Program Files\\Orlavo\\sync.tmp";
inline constexpr std::u16string_view kProbePath = u"\\Windows\\probe.exe";

// A run-program event that starts the probe with the given parameters.
ORVItem programEvent(std::uint32_t uid, std::u16string parameters = u"");
// An event of any action code with its parameter.
ORVItem actionEvent(std::uint32_t uid, std::uint16_t actionType, std::uint16_t actionParam = 0);

// "/T=\"<time>\" /ID=\"<ids>\"", as the engine arms the runner.
std::u16string scheduledCommandLine(ce::FileTime time, std::string_view ids);

enum class Product {
    kRunnerWithStandInEngine,
    kInstalledPackage,  // the build's bin/ through the device's installer
};

// A built program run to its end, with its output.
struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class RunnerDevice {
  public:
    explicit RunnerDevice(Product product = Product::kRunnerWithStandInEngine);

    const ce::DeviceRoot& root() const { return root_; }
    const std::filesystem::path& path() const { return root_.root(); }
    // The device as a tool opens it; opened on first use.
    ce::Device& device() const;
    std::filesystem::path host(std::u16string_view devicePath) const;
    bool exists(std::u16string_view devicePath) const;

    // The uid in "sync.tmp"; nullopt when the file is missing or short.
    std::optional<std::uint32_t> syncUid() const;

    void saveStore(const std::vector<ORVItem>& events) const;
    std::vector<ORVItem> loadStore() const;
    std::string storeBytes() const;

    // Starts OrlavoUtil.exe as the device would, with that one command-line string.
    ce::Process startRunner(std::u16string_view commandLine) const;
    // Starts it and waits; the exit code, or nullopt when it did not end within the time (it is
    // killed then).
    std::optional<int> runRunner(std::u16string_view commandLine,
                                 std::chrono::seconds timeout = std::chrono::seconds(120)) const;

    // A test-run file as the editor writes it: 16 zero bytes, then the records.
    void writeTestRunFile(std::u16string_view devicePath, const std::vector<ORVItem>& events) const;

    std::vector<ce::LogEntry> log() const;
    // What happened, in order, without the starts of the runner itself and its "event" outcome
    // entries: "calculate", "program <arguments>" for the probe, and the kind of every other entry.
    std::vector<std::string> trail() const;
    std::size_t count(std::string_view entry) const;

    void setDword(std::u16string_view registryPath, std::uint32_t value) const;
    std::optional<std::uint32_t> dword(std::u16string_view registryPath) const;

    ce::FileTime now() const;
    void setClock(ce::FileTime localNow) const;

    // `cedevice ARGS...` or another built tool, run in the test's folder; `environment` as for
    // ChildProcess ("NAME=value", "NAME").
    ToolResult tool(std::vector<std::string> args,
                    const std::vector<std::string>& environment = {}) const;

  private:
    TempDevice temp_{CreatedBy{CEDEVICE}};
    ce::DeviceRoot root_{temp_.path()};
};

}  // namespace orlavo::test
