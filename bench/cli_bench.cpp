// orlavoctl on a store of 100,000 events, on a device with the product installed and the service
// running, each command started as a person starts it and timed to the process's exit:
// - `orlavoctl add --device DIR --once T --sms N --text X` (loaded, saved under the lock,
// re-armed).
//   Goal: at most 250 ms.
// - `orlavoctl list --device DIR --json`, its output to /dev/null. Goals: at most 600 ms, and a
//   peak resident memory (the child's, from wait4) at most 3 times the store's size.
// Rounds in turns, medians; the store grows by one event per add.
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_figure.h"
#include "bench/bench_process.h"

namespace {

using namespace orlavo;

constexpr std::size_t kStoreSize = 100'000;
constexpr int kRounds = 7;

}  // namespace

int main() {
    auto bench = bench::BenchDevice::make("cli-bench", {});
    if (!bench) return 1;
    {
        ORVList list;
        if (!bench::fillTo(list, kStoreSize, bench->now()) || !bench->save(list) || !bench->arm()) {
            std::fprintf(stderr, "cli_bench: the store could not be made\n");
            return 1;
        }
    }
    // A forked child is charged the memory this process holds at the fork (bench_process.h): the
    // list made above must be given back first.
    malloc_trim(0);
    const std::string device = bench->path().string();
    std::vector<double> add;
    std::vector<double> listMs;
    std::vector<double> listRss;
    for (int round = 0; round < kRounds; ++round) {
        const auto added =
            bench::runTimed({ORLAVOCTL, "add", "--device", device, "--once", "2035-06-01 09:00:00",
                             "--sms", "5550100", "--text", "round " + std::to_string(round)},
                            "/dev/null");
        const auto listed =
            bench::runTimed({ORLAVOCTL, "list", "--device", device, "--json"}, "/dev/null");
        if (added.exitCode != 0 || listed.exitCode != 0) {
            std::fprintf(stderr, "cli_bench: orlavoctl failed (add %d, list %d)\n", added.exitCode,
                         listed.exitCode);
            return 1;
        }
        add.push_back(added.ms);
        listMs.push_back(listed.ms);
        listRss.push_back(static_cast<double>(listed.peakRssKb) * 1024);
    }
    std::error_code ec;
    const auto storeBytes = static_cast<double>(std::filesystem::file_size(bench->storePath(), ec));
    if (ec || storeBytes <= 0) return 1;
    const double addMs = bench::quantile(add, 0.5);
    const double listTime = bench::quantile(listMs, 0.5);
    const double peak = bench::quantile(listRss, 0.5);
    std::printf(
        "orlavoctl on %zu events (store %.1f MB), median of %d: add %.1f ms, list --json "
        "%.1f ms, list --json peak RSS %.1f MB\n",
        kStoreSize, storeBytes / 1e6, kRounds, addMs, listTime, peak / 1e6);
    bench::printFigure({"9 orlavoctl add, 100,000 events", addMs, "ms", "<= 250 ms", std::nullopt,
                        std::nullopt, addMs <= 250});
    bench::printFigure({"9 orlavoctl list --json, 100,000 events", listTime, "ms", "<= 600 ms",
                        std::nullopt, std::nullopt, listTime <= 600});
    bench::printFigure({"9 orlavoctl list --json, peak memory", peak / 1e6, "MB", "<= 3x the store",
                        storeBytes / 1e6, peak / storeBytes, peak <= 3 * storeBytes});
    return 0;
}
