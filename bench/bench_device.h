// A device for the end-to-end benchmarks: made with `cedevice create`, the product installed with
// `cedevice install` from the build's bin/, the bench's own programs copied to
// "\Program Files\Bench\" and the device service started. The destructor stops the service and
// removes the device (ORLAVO_BENCH_KEEP=1 leaves it, stopped, for a closer look).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/orv_list.h"
#include "platform/device/device.h"
#include "platform/files/library.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"

namespace orlavo::bench {

inline constexpr ce::FileTime kTicksPerMs = 10'000;
inline constexpr std::u16string_view kTick = u"\\Program Files\\Bench\\tick.exe";
inline constexpr std::u16string_view kFirstAction = u"\\Program Files\\Bench\\first_action.exe";
inline constexpr std::u16string_view kRunner = u"\\Program Files\\Orlavo\\OrlavoUtil.exe";
inline constexpr std::u16string_view kEngine = u"\\Program Files\\Orlavo\\Orlavo.dll";
inline constexpr std::u16string_view kStore = u"\\Program Files\\Orlavo\\storage.dat";

// Milliseconds between two device times.
double ms(ce::FileTime from, ce::FileTime to);

class BenchDevice {
  public:
    // A started device with the product and `programs` (host path, file name in Bench\) on it;
    // nullptr, after a message on stderr, when any step fails.
    static std::unique_ptr<BenchDevice> make(
        std::string_view name, const std::vector<std::pair<std::string, std::string>>& programs);
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    const std::filesystem::path& path() const { return path_; }
    ce::Device& device() { return *device_; }
    ce::DeviceDb& db() { return *db_; }
    std::filesystem::path storePath() const;

    // Device time in whole milliseconds: the notification's calendar form holds no finer time,
    // and an event time between two milliseconds would be armed a fraction early.
    ce::FileTime now();

    // Saves `list` as the device's store under its lock, as the editor saves.
    bool save(ORVList& list);
    // CalculateEvents, as the editor arms after a save; the library stays loaded, as in an editor
    // that runs.
    bool arm();

    // The log's entries of `kind`, in order; for "program" only those of `program` when given.
    std::vector<ce::LogEntry> entries(std::string_view kind, std::u16string_view program = {});

  private:
    BenchDevice() = default;

    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::optional<ce::Device> device_;
    ce::DeviceDb* db_ = nullptr;
    std::optional<ce::Library> engine_;
    bool started_ = false;
};

// A once-event at `time` that runs the tick program with `parameters`.
std::unique_ptr<ORVItem> runProgramEvent(ce::FileTime time, std::u16string parameters);
// A once-event at `time` that sends `text` by SMS (the default method: the messaging store).
std::unique_ptr<ORVItem> smsEvent(ce::FileTime time, std::u16string text);
// Adds once-events a year after `from` (never due during a run) until the list holds `size`; they
// run programs with parameters of varied length, as stores do.
bool fillTo(ORVList& list, std::size_t size, ce::FileTime from);

}  // namespace orlavo::bench
