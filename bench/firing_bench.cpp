// End to end on a device with the product installed and the device service running:
//
// 1. Firing lateness: 50 once-events 200 ms apart (400 ms at 10,000 events) in a store of 100 and
// of 10,000 events, once
//    running a tiny program and once sending an SMS by the default method (the messaging store,
//    sent by the mail program the runner starts). The editor's way of arming is taken (the store
//    saved under its lock, then CalculateEvents); from then on the service starts the runner at
//    each armed time, the runner re-arms for the next event and performs the action. Lateness is
//    the time from an event's time to the device log's entry of its action (the program's start;
//    the `sms` entry the mail program logs), both on the device clock. Goals: at 100 events median
//    at most 10 ms and p99 at most 30 ms; at 10,000 events median at most 15 ms.
// 2. Start-up of the runner to its first action: the runner started for one due run-program event
//    (as the service starts it), from the start until the log shows the program's start; against a
//    trivial program started the same way whose only work is to start the same program. Rounds of
//    the two are taken in turns. Goal: the runner at most 5 ms behind.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_figure.h"
#include "platform/base/text.h"
#include "platform/files/process.h"
#include "platform/store/clock.h"

namespace {

using namespace orlavo;
using bench::BenchDevice;
using bench::kTicksPerMs;

constexpr int kEvents = 50;
constexpr int kStartRounds = 30;
constexpr double kStartGoalMs = 5;

struct Case {
    const char* action;  // as the table names it
    bool sms;
    std::size_t storeSize;
    // Far enough apart that one event's runner has ended before the next starts.
    ce::FileTime spacing() const { return (storeSize <= 100 ? 200 : 400) * kTicksPerMs; }
};

// The entry of each event's action, by the key the event put into it: the program's arguments or
// the message's text.
std::string actionKey(const ce::LogEntry& entry, bool sms) {
    return sms ? entry.fields.value("text", "") : entry.fields.value("arguments", "");
}

bool fireOnceEvents(BenchDevice& bench, const Case& c) {
    const std::string tag = std::string(c.sms ? "s" : "p") + std::to_string(c.storeSize) + "-";
    const ce::FileTime first = bench.now() + 3 * ce::kTicksPerSecond;
    ORVList list;
    for (int i = 0; i < kEvents; ++i) {
        const ce::FileTime time = first + static_cast<ce::FileTime>(i) * c.spacing();
        const std::u16string key = ce::toUtf16(tag + std::to_string(i));
        if (list.append(c.sms ? bench::smsEvent(time, key) : bench::runProgramEvent(time, key)) ==
            nullptr) {
            return false;
        }
    }
    if (!bench::fillTo(list, c.storeSize, first) || !bench.save(list) || !bench.arm()) {
        return false;
    }
    const char* kind = c.sms ? "sms" : "program";
    const std::u16string_view program = c.sms ? std::u16string_view() : bench::kTick;
    auto ours = [&] {
        std::vector<ce::LogEntry> found;
        for (auto& entry : bench.entries(kind, program)) {
            if (actionKey(entry, c.sms).starts_with(tag)) found.push_back(std::move(entry));
        }
        return found;
    };
    std::vector<ce::LogEntry> done;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        done = ours();
        if (done.size() >= static_cast<std::size_t>(kEvents)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The runner's own start, as the service logs it, splits each lateness into the service's part
    // and the runner's.
    const auto runners = bench.entries("program", bench::kRunner);
    std::vector<double> late;
    std::vector<double> servicePart;
    std::vector<double> runnerPart;
    for (int i = 0; i < kEvents; ++i) {
        const ce::FileTime due = first + static_cast<ce::FileTime>(i) * c.spacing();
        const std::string key = tag + std::to_string(i);
        const std::string time = "/T=\"" + std::to_string(due) + "\"";
        for (const auto& entry : done) {
            if (actionKey(entry, c.sms) != key) continue;
            late.push_back(bench::ms(due, entry.time));
            for (const auto& runner : runners) {
                if (runner.fields.value("arguments", "").find(time) == std::string::npos) continue;
                servicePart.push_back(bench::ms(due, runner.time));
                runnerPart.push_back(bench::ms(runner.time, entry.time));
                break;
            }
            break;
        }
    }
    const std::string what =
        std::string(c.action) + ", " + (c.storeSize == 100 ? "100" : "10,000") + " events";
    if (!servicePart.empty()) {
        std::printf(
            "  %s: event time to the runner's start %.2f ms, runner's start to the action's entry "
            "%.2f ms (medians)\n",
            what.c_str(), bench::quantile(servicePart, 0.5), bench::quantile(runnerPart, 0.5));
    }
    if (late.size() != static_cast<std::size_t>(kEvents)) {
        std::fprintf(stderr, "firing_bench: %s: %zu of %d events performed their action\n",
                     what.c_str(), late.size(), kEvents);
        return false;
    }
    const double median = bench::quantile(late, 0.5);
    const double p99 = bench::quantile(late, 0.99);
    std::printf(
        "firing lateness, %s, %d once-events %lld ms apart (ms): min %.2f  median %.2f  p99 %.2f  "
        "max %.2f\n",
        what.c_str(), kEvents, static_cast<long long>(c.spacing() / kTicksPerMs), late.front(),
        median, p99, late.back());
    const bool small = c.storeSize == 100;
    const double medianGoal = small ? 10 : 15;
    bench::printFigure({"4 firing lateness, " + what + ", median", median, "ms",
                        small ? "<= 10 ms" : "<= 15 ms", std::nullopt, std::nullopt,
                        median <= medianGoal});
    bench::printFigure({"4 firing lateness, " + what + ", p99", p99, "ms", small ? "<= 30 ms" : "-",
                        std::nullopt, std::nullopt,
                        small ? std::optional<bool>(p99 <= 30) : std::nullopt});
    return true;
}

// Milliseconds from starting `program` to the log's entry of the tick program it starts first.
std::optional<double> untilFirstAction(BenchDevice& bench, std::u16string_view program,
                                       std::u16string_view commandLine, ce::FileTime start) {
    const std::size_t before = bench.entries("program", bench::kTick).size();
    auto process = ce::startProcess(bench.device(), program, commandLine);
    if (!process || process->wait(30'000) != ce::Process::WaitResult::Exited) return std::nullopt;
    const auto starts = bench.entries("program", bench::kTick);
    if (starts.size() <= before) return std::nullopt;
    return bench::ms(start, starts[before].time);
}

bool runnerStartUp(BenchDevice& bench) {
    // One run-program event, long past, so that nothing arms it; the runner is started for it
    // directly, with a time just before now as the service would pass it.
    ORVList list;
    if (list.append(bench::runProgramEvent(bench.now() - ce::kTicksPerDay, u"/S")) == nullptr) {
        return false;
    }
    if (!bench.save(list)) return false;
    const std::u16string id = ce::toUtf16(std::to_string(list.head()->uid));

    std::vector<double> runner;
    std::vector<double> trivial;
    for (int round = 0; round < kStartRounds; ++round) {
        const ce::FileTime t0 = ce::localNow(bench.db());
        const std::u16string arguments =
            u"/T=\"" + ce::toUtf16(std::to_string(bench.now())) + u"\" /ID=\"" + id + u"\"";
        const auto r = untilFirstAction(bench, bench::kRunner, arguments, t0);
        const ce::FileTime t1 = ce::localNow(bench.db());
        const auto t = untilFirstAction(bench, bench::kFirstAction, u"", t1);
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
    auto bench = BenchDevice::make(
        "firing-bench", {{TICK_PROGRAM, "tick.exe"}, {FIRST_ACTION_PROGRAM, "first_action.exe"}});
    if (!bench) return 1;
    const Case cases[] = {{"run-program", false, 100},
                          {"SMS", true, 100},
                          {"run-program", false, 10'000},
                          {"SMS", true, 10'000}};
    for (const Case& c : cases) {
        if (!fireOnceEvents(*bench, c)) return 1;
    }
    return runnerStartUp(*bench) ? 0 : 1;
}
