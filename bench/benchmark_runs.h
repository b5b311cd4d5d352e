// For the Google Benchmark programs: runs every benchmark with the usual console output and keeps
// the results, so that main() can turn some of them into the table's figures (bench_figure.h).
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace orlavo::bench {

class RunCollector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) runs_.push_back(run);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The first run of that benchmark name ("BM_ActiveSet/1000", "BM_X/real_time").
    const Run* find(const std::string& name) const {
        for (const Run& run : runs_) {
            if (run.benchmark_name() == name) return &run;
        }
        return nullptr;
    }

    // A counter of a run (rates such as items_per_second come out per second).
    static std::optional<double> counter(const Run* run, const std::string& name) {
        if (run == nullptr) return std::nullopt;
        const auto it = run->counters.find(name);
        if (it == run->counters.end()) return std::nullopt;
        return it->second.value;
    }

    // Real time per iteration in milliseconds.
    static std::optional<double> realMs(const Run* run) {
        if (run == nullptr) return std::nullopt;
        return run->GetAdjustedRealTime() *
               benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
               benchmark::GetTimeUnitMultiplier(run->time_unit);
    }

  private:
    std::vector<Run> runs_;
};

}  // namespace orlavo::bench
