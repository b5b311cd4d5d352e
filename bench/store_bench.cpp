// Load and save of a store of 100,000 mixed events, as events per second (items_per_second): the
// product list through the file (the save includes its fsync and rename), the engine's reader, and
// the record code alone over memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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
        list.append(std::move(item));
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
        if (!records || records->size() != kEvents) state.SkipWithError("engine load failed");
        benchmark::DoNotOptimize(records->data());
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
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return 0;
}
