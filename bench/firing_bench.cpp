// End to end on a device with the product installed and the device service running:
//
// 1. Firing lateness: 50 once-events 200 ms apart, each running a tiny program. The editor's way
//    of arming is taken (the store saved under its lock, then CalculateEvents); from then on the
//    service starts the runner at each armed time, the runner re-arms for the next event and starts
//    the program. Lateness is the time from an event's time to the device log's entry of its
//    program's start, both on the device clock. Goal: median at most 10 ms, p99 at most 50 ms.
// 2. Start-up of the runner to its first action: the runner started for one due run-program event
//    (as the service starts it), from the start until the log shows the program's start; against a
//    trivial program started the same way whose only work is to start the same program. Rounds of
//    the two are taken in turns. Goal: the runner at most 5 ms behind.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_figure.h"
#include "core/locked_store.h"
#include "core/orv_list.h"
#include "core/store_identity.h"
#include "engine/orlavo_engine_api.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"
#include "platform/files/library.h"
#include "platform/files/process.h"
#include "platform/base/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orlavo;

constexpr ce::FileTime kTicksPerMs = 10'000;
constexpr int kEvents = 50;
constexpr ce::FileTime kSpacing = 200 * kTicksPerMs;
constexpr int kStartRounds = 30;
constexpr double kStartGoalMs = 5;

constexpr std::u16string_view kTick = u"\\Program Files\\Bench\\tick.exe";
constexpr std::u16string_view kFirstAction = u"\\Program Files\\Bench\\first_action.exe";
constexpr std::u16string_view kRunner = u"\\Program Files\\Orlavo\\OrlavoUtil.exe";
constexpr std::u16string_view kEngine = u"\\Program Files\\Orlavo\\Orlavo.dll";
constexpr std::u16string_view kStore = u"\\Program Files\\Orlavo\\storage.dat";

int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ms(ce::FileTime from, ce::FileTime to) {
    return static_cast<double>(static_cast<std::int64_t>(to - from)) / kTicksPerMs;
}

// Device time, whole milliseconds: the notification's calendar form holds no finer time, and an
// event time between two milliseconds would be armed a fraction early.
ce::FileTime deviceNow(ce::DeviceDb& db) {
    const ce::FileTime now = ce::localNow(db);
    return now - now % kTicksPerMs;
}

// The log's entries of program starts of `program`, in order.
std::vector<ce::LogEntry> programStarts(ce::DeviceDb& db, std::u16string_view program) {
    std::vector<ce::LogEntry> starts;
    const std::string path = ce::toUtf8(program);
    for (auto& entry : ce::readLog(db).value_or(std::vector<ce::LogEntry>{})) {
        if (entry.kind == "program" && entry.fields.value("path", "") == path) {
            starts.push_back(std::move(entry));
        }
    }
    return starts;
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

bool saveStore(const ce::DeviceRoot& root, ORVList& list) {
    const auto store = StoreIdentity::at(root, kStore);
    if (!store) return false;
    list.setPath(store->hostPath());
    auto device = ce::Device::open(root.root());
    return device && LockedStore(*store, *device).lockedSave(list).ok();
}

bool fireOnceEvents(const ce::DeviceRoot& root, ce::DeviceDb& db) {
    const ce::FileTime first = deviceNow(db) + 3 * ce::kTicksPerSecond;
    ORVList list;
    for (int i = 0; i < kEvents; ++i) {
        if (list.append(runProgramEvent(first + static_cast<ce::FileTime>(i) * kSpacing,
                                        u"/N=" + ce::toUtf16(std::to_string(i)))) == nullptr) {
            return false;
        }
    }
    if (!saveStore(root, list)) return false;
    // Armed as the editor arms after a save. The library stays loaded until the end, as in an
    // editor that runs.
    auto engine = ce::Library::load(root, kEngine);
    auto* calculate =
        engine ? engine->function<CalculateEventsFunction>(kCalculateEventsExport) : nullptr;
    if (calculate == nullptr || calculate() != 1) return false;

    std::vector<ce::LogEntry> starts;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < until) {
        starts = programStarts(db, kTick);
        if (starts.size() >= static_cast<std::size_t>(kEvents)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The runner's own start, as the service logs it, splits each lateness into the service's part
    // and the runner's.
    const auto runners = programStarts(db, kRunner);
    std::vector<double> late;
    std::vector<double> servicePart;
    std::vector<double> runnerPart;
    for (int i = 0; i < kEvents; ++i) {
        const ce::FileTime due = first + static_cast<ce::FileTime>(i) * kSpacing;
        const std::string arguments = "/N=" + std::to_string(i);
        const std::string time = "/T=\"" + std::to_string(due) + "\"";
        for (const auto& entry : starts) {
            if (entry.fields.value("arguments", "") != arguments) continue;
            late.push_back(ms(due, entry.time));
            for (const auto& runner : runners) {
                if (runner.fields.value("arguments", "").find(time) == std::string::npos) continue;
                servicePart.push_back(ms(due, runner.time));
                runnerPart.push_back(ms(runner.time, entry.time));
                break;
            }
            break;
        }
    }
    if (!servicePart.empty()) {
        std::printf(
            "  of which: event time to the runner's start %.2f ms, runner's start to the "
            "program's start %.2f ms (medians)\n",
            bench::quantile(servicePart, 0.5), bench::quantile(runnerPart, 0.5));
    }
    if (late.size() != static_cast<std::size_t>(kEvents)) {
        std::fprintf(stderr, "firing_bench: %zu of %d events ran their program\n", late.size(),
                     kEvents);
        return false;
    }
    const double median = bench::quantile(late, 0.5);
    const double p99 = bench::quantile(late, 0.99);
    std::printf(
        "firing lateness over %d once-events 200 ms apart (ms): min %.2f  median %.2f  "
        "p99 %.2f  max %.2f\n",
        kEvents, late.front(), median, p99, late.back());
    bench::printFigure({"4 firing lateness, median", median, "ms", "<= 10 ms", std::nullopt,
                        std::nullopt, median <= 10});
    bench::printFigure(
        {"4 firing lateness, p99", p99, "ms", "<= 50 ms", std::nullopt, std::nullopt, p99 <= 50});
    return true;
}

// Milliseconds from starting `program` to the log's entry of the tick program it starts first.
std::optional<double> untilFirstAction(ce::Device& device, ce::DeviceDb& db,
                                       std::u16string_view program, std::u16string_view commandLine,
                                       ce::FileTime start) {
    const std::size_t before = programStarts(db, kTick).size();
    auto process = ce::startProcess(device, program, commandLine);
    if (!process || process->wait(30'000) != ce::Process::WaitResult::Exited) return std::nullopt;
    const auto starts = programStarts(db, kTick);
    if (starts.size() <= before) return std::nullopt;
    return ms(start, starts[before].time);
}

bool runnerStartUp(ce::Device& device, ce::DeviceDb& db) {
    const ce::DeviceRoot& root = device.root();
    // One run-program event, long past, so that nothing arms it; the runner is started for it
    // directly, with a time just before now as the service would pass it.
    ORVList list;
    if (list.append(runProgramEvent(deviceNow(db) - ce::kTicksPerDay, u"/S")) == nullptr) {
        return false;
    }
    if (!saveStore(root, list)) return false;
    const std::u16string id = ce::toUtf16(std::to_string(list.head()->uid));

    std::vector<double> runner;
    std::vector<double> trivial;
    for (int round = 0; round < kStartRounds; ++round) {
        const ce::FileTime t0 = ce::localNow(db);
        const std::u16string arguments =
            u"/T=\"" + ce::toUtf16(std::to_string(deviceNow(db))) + u"\" /ID=\"" + id + u"\"";
        const auto r = untilFirstAction(device, db, kRunner, arguments, t0);
        const ce::FileTime t1 = ce::localNow(db);
        const auto t = untilFirstAction(device, db, kFirstAction, u"", t1);
        if (!r || !t) {
            std::fprintf(stderr, "firing_bench: a start-up round did not start its program\n");
            return false;
        }
        runner.push_back(*r);
        trivial.push_back(*t);
    }
    const double runnerMs = bench::quantile(runner, 0.5);
    const double trivialMs = bench::quantile(trivial, 0.5);
    const double difference = runnerMs - trivialMs;
    std::printf("start to first action, median of %d (ms): runner %.2f  trivial program %.2f\n",
                kStartRounds, runnerMs, trivialMs);
    bench::printFigure({"7 runner start to first action", runnerMs, "ms", "<= trivial + 5 ms",
                        trivialMs, runnerMs / trivialMs, difference <= kStartGoalMs});
    return true;
}

}  // namespace

int main() {
    std::string folder = (fs::temp_directory_path() / "orlavo-firing-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;
    const fs::path device = fs::path(folder) / "dev";
    bool ok = run({CEDEVICE, "create", device.string()}) == 0 &&
              run({CEDEVICE, "install", device.string(), "--from", PACKAGE_FOLDER}) == 0;
    if (ok) {
        const fs::path bench = device / "fs" / "Program Files" / "Bench";
        std::error_code ec;
        fs::create_directories(bench, ec);
        fs::copy_file(TICK_PROGRAM, bench / "tick.exe", ec);
        if (!ec) fs::copy_file(FIRST_ACTION_PROGRAM, bench / "first_action.exe", ec);
        ok = !ec && run({CEDEVICE, "start", device.string()}) == 0;
    }
    if (ok) {
        auto opened = ce::Device::open(device);
        auto db = opened ? opened->db() : ce::Result<ce::DeviceDb*>(opened.error());
        ok = db && fireOnceEvents(opened->root(), **db) && runnerStartUp(*opened, **db);
        (void)run({CEDEVICE, "stop", device.string()});
    }
    // ORLAVO_BENCH_KEEP=1 leaves the device (stopped) for a closer look.
    if (const char* keep = std::getenv("ORLAVO_BENCH_KEEP"); keep != nullptr && *keep == '1') {
        std::printf("device kept: %s\n", device.c_str());
    } else {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    if (!ok) std::fprintf(stderr, "firing_bench: the device could not be set up or run\n");
    return ok ? 0 : 1;
}
