// Firing lateness of the device service: many time notifications 200 ms apart, each starting a
// tiny program; lateness is the time from a notification's armed time to the device log's entry
// of its start, both on the device clock. Prints median, p99 and worst.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_figure.h"
#include "bench/bench_process.h"
#include "platform/base/text.h"
#include "platform/device/device.h"
#include "platform/notify/notifications.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"

namespace {

namespace fs = std::filesystem;
using orlavo::bench::run;

// 60 triggers, 200 ms apart, cover about 12 s of firing.
constexpr int kTriggers = 60;
constexpr ce::FileTime kSpacing = 2'000'000;  // 200 ms
// The first trigger lies one second after the moment it is computed, so it is still in the future
// after all 60 have been armed.
constexpr ce::FileTime kLead = ce::kTicksPerSecond;

// The database is opened again on each call. When opening or reading fails, the result is empty
// rather than an error.
std::vector<ce::LogEntry> notificationLog(const ce::DeviceRoot& root) {
    std::vector<ce::LogEntry> started;
    const auto db = ce::DeviceDb::open(root);
    const auto entries = db ? ce::readLog(*db) : std::nullopt;
    for (const auto& entry : entries.value_or(std::vector<ce::LogEntry>{})) {
        if (entry.kind == "notification") started.push_back(entry);
    }
    return started;
}

double percentile(const std::vector<double>& sorted, double p) {
    // Index = round(p × (n − 1)). With n = 60, p = 0.5 gives 29.5 + 0.5 → element 30, and p = 0.99
    // gives 58.41 + 0.5 → element 58.
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

}  // namespace

int main() {
    std::string folder = (fs::temp_directory_path() / "orlavo-service-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;
    const fs::path device = fs::path(folder) / "dev";
    int result = 1;
    // run returns the command's exit status, and 0 means success.
    if (run({CEDEVICE, "create", device.string()}) == 0) {
        fs::create_directories(device / "fs" / "Program Files" / "Bench");
        fs::copy_file(BENCH_PROGRAM, device / "fs" / "Program Files" / "Bench" / "tick.exe");
        const ce::DeviceRoot root(device);
        auto handle = ce::Device::open(device);
        if (handle && run({CEDEVICE, "start", device.string()}) == 0) {
            ce::FileTime first = handle->clock().localNow() + kLead;
            // Drops the sub-millisecond part: 10,000 ticks are 1 ms. For example, a value ending
            // in 12,345 becomes one ending in 10,000, so each due time survives the conversion to
            // calendar form unchanged.
            first -= first % 10'000;  // the calendar form holds whole milliseconds
            bool armed = true;
            // Arming stops at the first failure. armed then stays false, the polling is skipped,
            // and the run ends with the "only N fired" message.
            for (int i = 0; i < kTriggers && armed; ++i) {
                ce::NotificationTrigger trigger;
                trigger.application = u"\\Program Files\\Bench\\tick.exe";
                trigger.arguments = u"/N=" + ce::toUtf16(std::to_string(i));
                trigger.start =
                    ce::fileTimeToSystemTime(first + static_cast<ce::FileTime>(i) * kSpacing);
                armed = ce::setUserNotification(*handle, trigger).ok();
            }
            // The deadline is 30 s plus 200 ms per trigger, which is 42 s for 60 triggers.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30) +
                               std::chrono::milliseconds(200 * kTriggers);
            std::vector<ce::LogEntry> started;
            while (armed && std::chrono::steady_clock::now() < until) {
                started = notificationLog(root);
                if (started.size() >= kTriggers) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            (void)run({CEDEVICE, "stop", device.string()});
            // Exactly kTriggers entries are required. Fewer means a timeout, and the run exits
            // with 1.
            if (started.size() == kTriggers) {
                std::vector<double> lateMs;
                for (const auto& entry : started) {
                    const auto due = entry.fields["due"].get<ce::FileTime>();
                    // Both times are in device-clock ticks. A difference of 15,000 ticks becomes
                    // 1.5 ms.
                    const auto late = static_cast<std::int64_t>(entry.time - due);
                    lateMs.push_back(static_cast<double>(late) / 10'000.0);
                }
                std::sort(lateMs.begin(), lateMs.end());
                std::printf(
                    "service firing lateness over %d triggers 200 ms apart (ms): "
                    "min %.3f  median %.3f  p99 %.3f  max %.3f\n",
                    kTriggers, lateMs.front(), percentile(lateMs, 0.5), percentile(lateMs, 0.99),
                    lateMs.back());
                // No goal is set, so the pass field is left empty.
                orlavo::bench::printFigure({"4 service alone: notification to start, median",
                                            percentile(lateMs, 0.5), "ms", "-", std::nullopt,
                                            std::nullopt, std::nullopt});
                result = 0;
            } else {
                std::fprintf(stderr, "only %zu of %d notifications fired\n", started.size(),
                             kTriggers);
            }
        }
    }
    std::error_code ignored;
    // Removes the whole temporary folder, including the device, whatever the result.
    fs::remove_all(folder, ignored);
    return result;
}
