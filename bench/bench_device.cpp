/*
 * Builds a scratch device for the end-to-end benchmarks by running CEDEVICE as child processes,
 * then opens that device and its database in this process. make must succeed before any other
 * member is used, because device_ and db_ are set only there. save writes a list as the device's
 * store through the locked path, and arm calls the engine's CalculateEvents so that the saved list
 * is armed. The free helpers build once-events and pad a list with far-future events up to a store
 * size.
 */
#include "bench/bench_device.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_process.h"
#include "core/locked_store.h"
#include "core/store_identity.h"
#include "engine/orlavo_engine_api.h"
#include "platform/base/text.h"
#include "platform/store/clock.h"

namespace orlavo::bench {

namespace fs = std::filesystem;

// The difference is cast to a signed 64-bit count first, so a `to` before `from` comes out
// negative; with 10,000 ticks per ms, 25,000 ticks give 2.5.
double ms(ce::FileTime from, ce::FileTime to) {
    return static_cast<double>(static_cast<std::int64_t>(to - from)) / kTicksPerMs;
}

std::unique_ptr<BenchDevice> BenchDevice::make(
    std::string_view name, const std::vector<std::pair<std::string, std::string>>& programs) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<BenchDevice> bench(new BenchDevice);
    std::string folder =
        (fs::temp_directory_path() / ("orlavo-" + std::string(name) + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, which is why folder.data() is
    // passed.
    if (mkdtemp(folder.data()) == nullptr) return nullptr;
    // folder_ is set before any later step can fail, so the destructor of the discarded bench
    // still removes the folder.
    bench->folder_ = folder;
    bench->path_ = bench->folder_ / "dev";
    const std::string device = bench->path_.string();
    // Because of the short-circuit, install runs only after create has succeeded.
    if (run({CEDEVICE, "create", device}) != 0 ||
        run({CEDEVICE, "install", device, "--from", PACKAGE_FOLDER}) != 0) {
        std::fprintf(stderr, "bench: cannot make the device %s\n", device.c_str());
        return nullptr;
    }
    const fs::path programFolder = bench->path_ / "fs" / "Program Files" / "Bench";
    std::error_code ec;
    fs::create_directories(programFolder, ec);
    for (const auto& [host, file] : programs) {
        // ec is shared, so after the first failure no further copy is tried, and that error
        // reaches the check below.
        if (!ec) fs::copy_file(host, programFolder / file, ec);
    }
    if (ec || run({CEDEVICE, "start", device}) != 0) {
        std::fprintf(stderr, "bench: cannot start the device %s\n", device.c_str());
        return nullptr;
    }
    // Set only after start succeeded, so the destructor sends stop only to a running service.
    bench->started_ = true;
    auto opened = ce::Device::open(bench->path_);
    if (!opened) return nullptr;
    bench->device_.emplace(std::move(*opened));
    auto db = bench->device_->db();
    if (!db) return nullptr;
    bench->db_ = *db;
    return bench;
}

BenchDevice::~BenchDevice() {
    // The engine library, loaded from the device's root, is released before the service is stopped
    // and the device closed.
    engine_.reset();
    if (started_) (void)run({CEDEVICE, "stop", path_.string()});
    device_.reset();
    // Only the first character is checked, so a value such as "10" also keeps the device.
    if (const char* keep = std::getenv("ORLAVO_BENCH_KEEP"); keep != nullptr && *keep == '1') {
        std::printf("device kept: %s\n", path_.c_str());
    } else if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

fs::path BenchDevice::storePath() const {
    return path_ / "fs" / "Program Files" / "Orlavo" / "storage.dat";
}

ce::FileTime BenchDevice::now() {
    const ce::FileTime now = ce::localNow(*db_);
    // Rounds down to a whole millisecond; for example, 123,456,789 ticks become 123,450,000.
    return now - now % kTicksPerMs;
}

bool BenchDevice::save(ORVList& list) {
    const auto store = StoreIdentity::at(device_->root(), kStore);
    if (!store) return false;
    // The list writes to the store's host file, which is found under the device root.
    list.setPath(store->hostPath());
    return LockedStore(*store, *device_).lockedSave(list).ok();
}

bool BenchDevice::arm() {
    // The library is loaded once, and every later arm reuses it.
    if (!engine_) {
        auto loaded = ce::Library::load(device_->root(), kEngine);
        if (!loaded) return false;
        engine_.emplace(std::move(*loaded));
    }
    auto* calculate = engine_->function<CalculateEventsFunction>(kCalculateEventsExport);
    // Success only when the export is found and it returns 1.
    return calculate != nullptr && calculate() == 1;
}

std::vector<ce::LogEntry> BenchDevice::entries(std::string_view kind, std::u16string_view program) {
    std::vector<ce::LogEntry> found;
    const std::string path = ce::toUtf8(program);
    // A log that cannot be read counts as an empty one.
    for (auto& entry : ce::readLog(*db_).value_or(std::vector<ce::LogEntry>{})) {
        if (entry.kind != kind) continue;
        // An empty `program` matches every entry; otherwise the entry's "path" field must equal
        // its UTF-8 form.
        if (!path.empty() && entry.fields.value("path", "") != path) continue;
        found.push_back(std::move(entry));
    }
    return found;
}

std::unique_ptr<ORVItem> runProgramEvent(ce::FileTime time, std::u16string parameters) {
    auto event = std::make_unique<ORVItem>();
    event->occurrenceType = kOnce;
    event->eventTime = time;
    event->actionType = RUN_PROGRAM;
    event->program = std::u16string(kTick);
    event->parameters = std::move(parameters);
    return event;
}

std::unique_ptr<ORVItem> smsEvent(ce::FileTime time, std::u16string text) {
    auto event = std::make_unique<ORVItem>();
    event->occurrenceType = kOnce;
    event->eventTime = time;
    event->actionType = SEND_SMS;
    event->phone = u"+49 170 1234567";
    event->smsText = std::move(text);
    return event;
}

bool fillTo(ORVList& list, std::size_t size, ce::FileTime from) {
    // 366 days ahead, so none of these events falls due during a run.
    const ce::FileTime later = from + 366 * ce::kTicksPerDay;
    // Starts from the current count, so events already in the list count toward `size`; a list at
    // or above `size` is left as it is.
    for (std::size_t i = list.count(); i < size; ++i) {
        // Length 8 to 64 and a letter cycling from a to z; for example, i = 60 gives 11 copies of
        // 'i'.
        const std::u16string parameters(8 + i % 57, static_cast<char16_t>(u'a' + i % 26));
        // Each event is one minute after the one before it.
        if (list.append(runProgramEvent(later + static_cast<ce::FileTime>(i) * ce::kTicksPerMinute,
                                        parameters)) == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace orlavo::bench
