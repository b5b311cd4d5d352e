// Load and save of a store of 100,000 mixed events, as events per second (items_per_second): the
// product list through the file (the save includes its fsync and rename), the engine's reader, and
// the record code alone over memory.
//
// Then the figures of the table, in MB/s of the store file: the durable save against a plain write
// + fsync + rename of the same bytes (goal: at most twice its time), and the load against a plain
// read of the same file, the two of each pair measured in turns so that both see the same disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_figure.h"
#include "core/engine_store.h"
#include "core/orv_list.h"

namespace {

using namespace orlavo;

constexpr int kEvents = 100'000;

std::filesystem::path gFolder;

std::filesystem::path storePath() {
    return gFolder / "storage.dat";
}

// Every occurrence type and the common action codes, with strings of varied length.
void fillMixed(ORVList& list) {
    constexpr std::uint32_t kTypes[] = {kOnce,   kNext24Hours, kEveryNDays,
                                        kWeekly, kMonthly,     kYearly};
    constexpr std::uint16_t kActions[] = {SEND_SMS,  CALL_FORWARD, SWITCH_VOLUME, FLIGHT_MODE,
                                          SWITCH_BT, RUN_PROGRAM,  SWITCH_WIFI,   RESTART};
    for (int i = 0; i < kEvents; ++i) {
        auto item = std::make_unique<ORVItem>();
        item->occurrenceType = kTypes[i % 6];
        item->eventTime = 0x01DA'0000'0000'0000ULL + static_cast<std::uint64_t>(i) * 600'000'000ULL;
        item->actionType = kActions[i % 8];
        item->cfReason = static_cast<std::uint16_t>(i % 4);
        item->phone = u"+49170" + std::u16string(static_cast<std::size_t>(i % 7), u'1');
        item->smsText = std::u16string(static_cast<std::size_t>(i % 160), u'm');
        item->program = u"\\Windows\\app.exe";
        item->parameters = u"-x";
        // A new list has identifiers for far more events than these.
        if (list.append(std::move(item)) == nullptr) std::abort();
    }
}

void setItems(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}

void BM_LoadFile(benchmark::State& state) {
    for (auto _ : state) {
        ORVList list;
        list.setPath(storePath());
        if (!list.load() || list.count() != kEvents) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.head());
    }
    setItems(state);
}

void BM_SaveFile(benchmark::State& state) {
    ORVList list;
    list.setPath(storePath());
    fillMixed(list);
    for (auto _ : state) {
        if (!list.save()) state.SkipWithError("save failed");
    }
    setItems(state);
}

void BM_EngineLoadFile(benchmark::State& state) {
    for (auto _ : state) {
        const auto records = loadEngineStore(storePath());
        if (!records || records->events.size() != kEvents) {
            state.SkipWithError("engine load failed");
        }
        benchmark::DoNotOptimize(records->events.data());
    }
    setItems(state);
}

void BM_LoadMemory(benchmark::State& state) {
    ORVList source;
    fillMixed(source);
    const auto bytes = *source.serialize();
    for (auto _ : state) {
        ORVList list;
        MemoryReader in(bytes);
        if (!list.load(in)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(list.head());
    }
    setItems(state);
}

void BM_SaveMemory(benchmark::State& state) {
    ORVList list;
    fillMixed(list);
    for (auto _ : state) {
        auto bytes = list.serialize();
        benchmark::DoNotOptimize(bytes->data());
    }
    setItems(state);
}

BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMemory)->Unit(benchmark::kMillisecond);

// The peer of the durable save: the same bytes written to a new file, synced and renamed over the
// store, as any careful program saves a file. With `syncFolder`, the folder is flushed after the
// rename as the durable save does (for the account of where the save's time goes).
bool plainWriteSyncRename(const std::vector<std::uint8_t>& bytes, bool syncFolder = false) {
    const auto temp = gFolder / "plain.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), (gFolder / "plain.dat").c_str()) != 0) {
        return false;
    }
    if (!syncFolder) return true;
    const int dir = ::open(gFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return synced;
}

bool plainRead(std::vector<std::uint8_t>& into) {
    const int fd = ::open(storePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    into.resize(std::filesystem::file_size(storePath()));
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::read(fd, into.data() + done, into.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == into.size();
}

double seconds(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Median seconds of each over rounds taken in turns, so that all see the same disk; empty when
// one failed.
std::vector<double> inTurns(const std::vector<std::function<bool()>>& works) {
    constexpr int kRounds = 9;
    std::vector<std::vector<double>> times(works.size());
    for (int i = 0; i < kRounds; ++i) {
        for (std::size_t w = 0; w < works.size(); ++w) {
            times[w].push_back(seconds(works[w]));
            if (times[w].back() < 0) return {};
        }
    }
    std::vector<double> medians;
    for (auto& sample : times) medians.push_back(bench::quantile(sample, 0.5));
    return medians;
}

bool tableFigures() {
    ORVList list;
    list.setPath(storePath());
    fillMixed(list);
    const auto bytes = list.serialize();
    if (!bytes) return false;
    const double megabytes = static_cast<double>(bytes->size()) / 1e6;
    std::printf("store of %d events: %.1f MB\n", kEvents, megabytes);

    // The same save to a file in memory (tmpfs, where a sync has nothing to wait for) is its CPU
    // and copying alone, for the account of where the durable save's time goes.
    ORVList inMemory;
    fillMixed(inMemory);
    std::string memoryFolder = "/dev/shm/orlavo-store-bench-XXXXXX";
    const bool tmpfs = ::mkdtemp(memoryFolder.data()) != nullptr;
    inMemory.setPath(std::filesystem::path(memoryFolder) / "storage.dat");
    const auto saves =
        inTurns({[&] { return list.save().ok(); }, [&] { return plainWriteSyncRename(*bytes); },
                 [&] { return plainWriteSyncRename(*bytes, true); },
                 [&] { return !tmpfs || inMemory.save().ok(); }});
    if (tmpfs) {
        std::error_code ignored;
        std::filesystem::remove_all(memoryFolder, ignored);
    }
    std::vector<std::uint8_t> readBack;
    const auto loads = inTurns({[&] {
                                    ORVList loaded;
                                    loaded.setPath(storePath());
                                    return loaded.load() && loaded.count() == kEvents;
                                },
                                [&] { return plainRead(readBack); }});
    if (saves.empty() || loads.empty()) return false;
    const double save = saves[0];
    const double plainSave = saves[1];
    const double load = loads[0];
    const double plainLoad = loads[1];
    // Where the durable save's time goes beyond the plain write: the folder's flush after the
    // rename, and the work of the save without a disk.
    std::printf(
        "durable save %.2f ms; plain write+fsync+rename %.2f ms; the same with the folder flushed "
        "after the rename %.2f ms; the durable save on tmpfs (no disk) %s%.2f ms (medians of 9 in "
        "turns)\n",
        save * 1e3, plainSave * 1e3, saves[2] * 1e3, tmpfs ? "" : "(not measured) ",
        saves[3] * 1e3);

    const double ratio = save / plainSave;
    bench::printFigure({"3 store save, 100,000 events (durable)", megabytes / save, "MB/s",
                        "<= 2x write+fsync+rename", megabytes / plainSave, ratio, ratio <= 2});
    bench::printFigure({"3 store save, against a plain write with the folder flushed",
                        megabytes / save, "MB/s", "-", megabytes / saves[2], save / saves[2],
                        std::nullopt});
    // The bound the disk allows: a save is its own work (serialising 100,000 records from the heap,
    // as on tmpfs) followed by the disk's part, which should cost no more than a plain write's.
    if (tmpfs) {
        const double bound = plainSave + saves[3];
        bench::printFigure({"3 store save, against plain write + its work without a disk",
                            megabytes / save, "MB/s", "<= 1.25x", megabytes / bound, save / bound,
                            save <= 1.25 * bound});
    }
    bench::printFigure({"3 store load, 100,000 events", megabytes / load, "MB/s", "-",
                        megabytes / plainLoad, load / plainLoad, std::nullopt});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlavo-store-bench-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    gFolder = pattern;
    {
        ORVList list;
        list.setPath(storePath());
        fillMixed(list);
        if (!list.save()) return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool ok = tableFigures();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return ok ? 0 : 1;
}
