// How fast the engine works out occurrences: the active set over stores of 1,000 and 100,000
// events (goal: at least 5 million events per second), and one event's next occurrence from
// scratch for the rules that do the most calendar work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/bench_figure.h"
#include "bench/benchmark_runs.h"
#include "core/storage_item.h"
#include "engine/active_set.h"
#include "engine/occurrence_rules.h"
#include "platform/base/time.h"

namespace {

using namespace orlavo;

ce::FileTime at(int year, int month, int day, int hour = 0, int minute = 0) {
    return ce::makeFileTime(year, month, day, hour, minute).value();
}

// One tick after 10:30, so an event due exactly at 10:30 that day falls on the far side of the
// reference.
const ce::FileTime kReference = at(2009, 4, 27, 10, 30) + 1;

// References spread over four years, so that every branch of a rule is taken in turn.
std::vector<ce::FileTime> references(std::size_t count) {
    // The fixed seed gives every run the same references, so the timings of different runs
    // compare.
    std::mt19937_64 rng(42);
    // Covers 0 up to 4 × 365 days in ticks. Added to 1 January 2008, this spreads the references
    // over roughly 2008–2011.
    std::uniform_int_distribution<ce::FileTime> spread(0, 4 * 365 * ce::kTicksPerDay);
    std::vector<ce::FileTime> out(count);
    for (ce::FileTime& r : out) {
        r = at(2008, 1, 1) + spread(rng);
    }
    return out;
}

// A store with every occurrence type, some disabled, snoozed or long past, like a busy user's.
std::vector<StorageItem> mixedStore(std::size_t count) {
    // Its own fixed seed, so the store is the same for every run and every size prefix.
    std::mt19937 rng(7);
    // Both bounds are inclusive, as in std::uniform_int_distribution.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<StorageItem> store(count);
    for (std::size_t i = 0; i < count; ++i) {
        StorageItem& e = store[i];
        e.uid = static_cast<std::uint32_t>(i + 1);
        // Days 1–28 are valid in every month, so at() never meets an impossible date.
        e.eventTime = at(2009, pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 59));
        e.startDate = e.eventTime;
        // pick(0, 9) is 0 one time in ten, so about 10% of events are disabled.
        e.enabled = pick(0, 9) != 0;
        // By i % 8, the share of each type is once 1/8, next 24 hours 1/8, every N days 1/8,
        // weekly 2/8, monthly 2/8 and yearly 1/8.
        switch (i % 8) {
            case 0:
                e.occurrenceType = kOnce;
                break;
            case 1:
                e.occurrenceType = kNext24Hours;
                break;
            case 2:
                e.occurrenceType = kEveryNDays;
                e.repeatDays = static_cast<std::uint16_t>(pick(1, 31));
                break;
            case 3:
            case 4:
                e.occurrenceType = kWeekly;
                e.weekDays = static_cast<std::uint32_t>(pick(1, 127));
                e.repeatWeeks = static_cast<std::uint16_t>(pick(1, 4));
                break;
            case 5:
            case 6:
                e.occurrenceType = kMonthly;
                e.monthlyType = static_cast<std::uint16_t>(pick(0, 3));
                // Days by calendar day range from -3 to 31. The other monthly types take 1–10.
                e.monthlyDay = e.monthlyType == kByDay ? pick(-3, 31) : pick(1, 10);
                e.weekOrdinal = pick(0, 4);
                e.weekDay = 1U << pick(0, 6);
                // A 12-bit mask with at least one bit set, since 1..4095 excludes 0.
                e.months = static_cast<std::uint32_t>(pick(1, 4095));
                break;
            default:
                e.occurrenceType = kYearly;
                break;
        }
        // About one event in 20 is snoozed until 1–60 minutes after the reference.
        if (pick(0, 19) == 0) {
            e.snoozeTime =
                kReference + static_cast<ce::FileTime>(pick(1, 60)) * ce::kTicksPerMinute;
            e.snoozeCount = 1;
        }
    }
    return store;
}

void BM_ActiveSet(benchmark::State& state) {
    // The store and the pointer list are built before the timed loop, so only computeActiveSet is
    // measured.
    const std::vector<StorageItem> store = mixedStore(static_cast<std::size_t>(state.range(0)));
    std::vector<const StorageItem*> items;
    items.reserve(store.size());
    for (const StorageItem& e : store) {
        items.push_back(&e);
    }
    for (auto _ : state) {
        ActiveSet set = computeActiveSet(items, kReference);
        benchmark::DoNotOptimize(set);
    }
    // Items are counted as events, so items_per_second is events per second, the counter main
    // reads.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The two Args produce the run names "BM_ActiveSet/1000" and "BM_ActiveSet/100000" that main looks
// up.
BENCHMARK(BM_ActiveSet)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

StorageItem weeklyEvery2MondayFriday() {
    StorageItem e;
    e.occurrenceType = kWeekly;
    e.eventTime = at(2009, 4, 13, 9);
    e.startDate = e.eventTime;
    e.weekDays = 1 | 16;
    e.repeatWeeks = 2;
    return e;
}

StorageItem monthlyEvent(MonthlyType type, std::int32_t day, std::int32_t ordinal,
                         std::uint32_t weekDay) {
    StorageItem e;
    e.occurrenceType = kMonthly;
    e.eventTime = at(2009, 1, 1, 9);
    e.monthlyType = type;
    e.monthlyDay = day;
    e.weekOrdinal = ordinal;
    e.weekDay = weekDay;
    return e;
}

StorageItem yearly29February() {
    StorageItem e;
    e.occurrenceType = kYearly;
    e.eventTime = at(2008, 2, 29, 9);
    return e;
}

StorageItem every3Days() {
    StorageItem e;
    e.occurrenceType = kEveryNDays;
    e.eventTime = at(2009, 4, 10, 9, 15);
    e.startDate = e.eventTime;
    e.repeatDays = 3;
    return e;
}

void BM_NextOccurrence(benchmark::State& state, StorageItem event) {
    const std::vector<ce::FileTime> refs = references(4096);
    std::size_t i = 0;
    for (auto _ : state) {
        // 4096 is a power of two, so & 4095 wraps the index. For example, i = 4097 reads refs[1].
        benchmark::DoNotOptimize(occurrenceCandidate(event, refs[i++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NextOccurrence, weekly_every2_monday_friday, weeklyEvery2MondayFriday());
BENCHMARK_CAPTURE(BM_NextOccurrence, monthly_fourth_tuesday, monthlyEvent(kByWeekday, 0, 3, 2));
BENCHMARK_CAPTURE(BM_NextOccurrence, monthly_20th_workday, monthlyEvent(kByWorkday, 20, 0, 1));
BENCHMARK_CAPTURE(BM_NextOccurrence, monthly_last_day, monthlyEvent(kByDay, 0, 0, 1));
BENCHMARK_CAPTURE(BM_NextOccurrence, yearly_29_february, yearly29February());
BENCHMARK_CAPTURE(BM_NextOccurrence, every_3_days, every3Days());

}  // namespace

// The RunCollector receives the results, so the figures can be taken from them after all runs
// finish.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orlavo::bench::RunCollector runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    benchmark::Shutdown();
    for (const auto& [name, size] :
         {std::pair{"BM_ActiveSet/1000", "1,000"}, std::pair{"BM_ActiveSet/100000", "100,000"}}) {
        const auto rate = orlavo::bench::RunCollector::counter(runs.find(name), "items_per_second");
        // When a run is missing, for example because a filter left it out, its figure is skipped.
        if (!rate) continue;
        // The rate is shown in millions of events per second and passes at 5,000,000 or more.
        orlavo::bench::printFigure({std::string("2 active set, ") + size + " events", *rate / 1e6,
                                    "M events/s", ">= 5 M events/s", std::nullopt, std::nullopt,
                                    *rate >= 5e6});
    }
    return 0;
}
