// One recalculation of the engine library on a store of 1,000 and of 100,000 mixed events: from
// CalculateEvents until both triggers are armed, which the change event the recalculation sets
// right after arming tells. Each size runs on a throw-away device with Orlavo.dll installed and
// loaded as the editor loads it. Also the cost of one GetNextEventTime, which the event list calls
// for every comparison when it sorts by next occurrence.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/bench_figure.h"
#include "bench/benchmark_runs.h"
#include "core/orv_list.h"
#include "engine/orlavo_engine_api.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/files/library.h"
#include "platform/ipc/named_event.h"
#include "platform/store/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace orlavo;

// Every occurrence type, nearly all enabled, spread over the coming weeks so that the nearest
// group stays small as it is on a real device.
void fillMixed(ORVList& list, int events, ce::FileTime now) {
    constexpr std::uint32_t kTypes[] = {kOnce,   kNext24Hours, kEveryNDays,
                                        kWeekly, kMonthly,     kYearly};
    for (int i = 0; i < events; ++i) {
        auto item = std::make_unique<ORVItem>();
        item->occurrenceType = kTypes[i % 6];
        item->eventTime = now + static_cast<ce::FileTime>(i + 1) * 37 * ce::kTicksPerMinute;
        item->startDate = item->eventTime;
        item->enabled = i % 10 == 9 ? 0 : 1;
        item->weekDays = 0x15;
        item->repeatWeeks = static_cast<std::uint16_t>(1 + i % 3);
        item->repeatDays = static_cast<std::uint16_t>(1 + i % 5);
        item->monthlyType = static_cast<std::uint16_t>(i % 4);
        item->monthlyDay = 1 + i % 20;
        item->phone = u"+491701234567";
        item->smsText = u"bench";
        // A new list has identifiers for far more events than these.
        if (list.append(std::move(item)) == nullptr) std::abort();
    }
}

class BenchDevice {
  public:
    explicit BenchDevice(int events) {
        std::string pattern = (fs::temp_directory_path() / "orlavo-engine-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        root_.emplace(fs::path(pattern));
        const fs::path folder = root_->fsDir() / "Program Files" / "Orlavo";
        fs::create_directories(folder);
        auto db = ce::DeviceDb::open(*root_, ce::DeviceDb::OpenMode::Create);
        if (!db || !ce::Registry::ensureSchema(*db)) return;
        std::error_code ec;
        fs::copy_file(ENGINE_LIBRARY, folder / "Orlavo.dll", ec);
        if (ec) return;
        ORVList list;
        list.setPath(folder / "storage.dat");
        fillMixed(list, events, ce::localNow(*db));
        if (!list.save()) return;
        listener_ = ce::NamedEvent::create(*root_, u"OrlavoPluginChangeEvent");
        library_ = ce::Library::load(*root_, u"\\Program Files\\Orlavo\\Orlavo.dll").toOptional();
        if (library_) {
            calculate_ = library_->function<CalculateEventsFunction>(kCalculateEventsExport);
        }
    }
    ~BenchDevice() {
        library_.reset();
        listener_.reset();
        std::error_code ec;
        if (root_) fs::remove_all(root_->root(), ec);
    }

    bool ready() const { return calculate_ != nullptr && listener_.has_value(); }

    GetNextEventTimeFunction* nextEventTime() const {
        return library_ ? library_->function<GetNextEventTimeFunction>(kGetNextEventTimeExport)
                        : nullptr;
    }

    bool recalculate() {
        return calculate_() == 1 && listener_->wait(600'000) == ce::EventWait::Signaled;
    }

  private:
    std::optional<ce::DeviceRoot> root_;
    std::optional<ce::NamedEvent> listener_;
    std::optional<ce::Library> library_;
    CalculateEventsFunction* calculate_ = nullptr;
};

void BM_Recalculation(benchmark::State& state) {
    const auto events = static_cast<int>(state.range(0));
    BenchDevice device(events);
    if (!device.ready()) {
        state.SkipWithError("cannot set up the device");
        return;
    }
    for (auto _ : state) {
        if (!device.recalculate()) state.SkipWithError("recalculation not signalled");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * events);
    state.counters["events"] = events;
}

void BM_GetNextEventTime(benchmark::State& state) {
    BenchDevice device(1);
    auto* nextEventTime = device.nextEventTime();
    if (nextEventTime == nullptr) {
        state.SkipWithError("cannot set up the device");
        return;
    }
    ORVItem weekly;
    weekly.occurrenceType = kWeekly;
    weekly.weekDays = 0x15;
    weekly.eventTime = *ce::makeFileTime(2031, 3, 3, 9, 0);
    weekly.skipNext = 1;
    for (auto _ : state) benchmark::DoNotOptimize(nextEventTime(&weekly));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_GetNextEventTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recalculation)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orlavo::bench::RunCollector runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    using orlavo::bench::RunCollector;
    if (const auto ms = RunCollector::realMs(runs.find("BM_Recalculation/1000/real_time"))) {
        orlavo::bench::printFigure({"5 recalculation, 1,000 events", *ms, "ms", "<= 5 ms",
                                    std::nullopt, std::nullopt, *ms <= 5});
    }
    if (const auto ms = RunCollector::realMs(runs.find("BM_Recalculation/100000/real_time"))) {
        orlavo::bench::printFigure({"5 recalculation, 100,000 events", *ms, "ms", "-", std::nullopt,
                                    std::nullopt, std::nullopt});
    }
    return 0;
}
