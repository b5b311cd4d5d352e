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
// store, as any careful program saves a file.
bool plainWriteSyncRename(const std::vector<std::uint8_t>& bytes) {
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
    return ::close(fd) == 0 && ok && ::rename(temp.c_str(), (gFolder / "plain.dat").c_str()) == 0;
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

// Median seconds of each side over rounds taken in turns.
std::pair<double, double> paired(const std::function<bool()>& ours,
                                 const std::function<bool()>& peer) {
    constexpr int kRounds = 9;
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < kRounds; ++i) {
        a.push_back(seconds(ours));
        b.push_back(seconds(peer));
        if (a.back() < 0 || b.back() < 0) return {-1, -1};
    }
    return {bench::quantile(a, 0.5), bench::quantile(b, 0.5)};
}

bool tableFigures() {
    ORVList list;
    list.setPath(storePath());
    fillMixed(list);
    const auto bytes = list.serialize();
    if (!bytes) return false;
    const double megabytes = static_cast<double>(bytes->size()) / 1e6;
    std::printf("store of %d events: %.1f MB\n", kEvents, megabytes);

    const auto [save, plainSave] =
        paired([&] { return list.save().ok(); }, [&] { return plainWriteSyncRename(*bytes); });
    std::vector<std::uint8_t> readBack;
    const auto [load, plainLoad] = paired(
        [&] {
            ORVList loaded;
            loaded.setPath(storePath());
            return loaded.load() && loaded.count() == kEvents;
        },
        [&] { return plainRead(readBack); });
    if (save < 0 || load < 0) return false;

    const double ratio = save / plainSave;
    bench::printFigure({"3 store save, 100,000 events (durable)", megabytes / save, "MB/s",
                        "<= 2x write+fsync+rename", megabytes / plainSave, ratio, ratio <= 2});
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
