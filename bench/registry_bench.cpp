// Registry reads and writes per second (items_per_second) on a device's device.db: a setting read
// and written through an open registry, the same read when each call opens device.db afresh (as
// a program that reads one setting and ends), and the enumeration of a key with 100 subkeys.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/registry.h"
#include "platform/base/text.h"

namespace {

constexpr ce::RegRoot kCU = ce::RegRoot::CurrentUser;
constexpr std::u16string_view kSettings = u"Software\\Mirelant\\Orlavo";

std::filesystem::path gFolder;

ce::DeviceRoot device() {
    return ce::DeviceRoot(gFolder);
}

ce::Registry openRegistry(benchmark::State& state) {
    auto registry = ce::Registry::open(device());
    if (!registry) state.SkipWithError("cannot open the registry");
    return std::move(*registry);
}

void BM_GetDword(benchmark::State& state) {
    auto registry = openRegistry(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.getDword(kCU, kSettings, u"SMS Method"));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetDwordOpeningTheDatabase(benchmark::State& state) {
    // Another connection stays open, as the device service keeps one: the WAL files then stay in
    // place between the opens.
    auto other = ce::DeviceDb::open(device());
    for (auto _ : state) {
        auto registry = ce::Registry::open(device());
        benchmark::DoNotOptimize(registry->getDword(kCU, kSettings, u"SMS Method"));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SetDword(benchmark::State& state) {
    auto registry = openRegistry(state);
    std::uint32_t n = 0;
    for (auto _ : state) {
        if (!registry.setDword(kCU, kSettings, u"Notify", ++n)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SetNewValues(benchmark::State& state) {
    auto registry = openRegistry(state);
    std::uint32_t n = 0;
    for (auto _ : state) {
        const auto name = ce::toUtf16("Value " + std::to_string(++n));
        if (!registry.setDword(kCU, u"Software\\Bench\\New", name, n)) {
            state.SkipWithError("write failed");
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EnumerateSubkeys(benchmark::State& state) {
    auto registry = openRegistry(state);
    for (int i = 0; i < 100; ++i) {
        (void)registry.openKey(kCU, ce::toUtf16("Software\\Bench\\Keys\\K" + std::to_string(i)),
                               true);
    }
    for (auto _ : state) {
        const auto names = registry.subkeys(kCU, u"Software\\Bench\\Keys");
        if (!names || names->size() != 100) state.SkipWithError("enumeration failed");
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(BM_GetDword);
BENCHMARK(BM_GetDwordOpeningTheDatabase);
BENCHMARK(BM_SetDword);
BENCHMARK(BM_SetNewValues);
BENCHMARK(BM_EnumerateSubkeys);

}  // namespace

int main(int argc, char** argv) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orlavo-regbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    gFolder = pattern;
    {
        auto registry =
            ce::Registry::open(ce::DeviceDb::open(device(), ce::DeviceDb::OpenMode::Create));
        if (!registry || !registry->setDword(kCU, kSettings, u"SMS Method", 2)) return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(gFolder, ec);
    return 0;
}
