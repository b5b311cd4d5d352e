// Many due events, end to end on a device with the product installed and the service running:
//
// 1. A runner pass with 32 due events against one with 1 due event on the same store, at 1,000 and
//    100,000 events: the runner started as the service starts it ("/T=" just past, "/ID=" the due
//    events, each a once-event that runs a tiny program), timed from its start to its exit. Rounds
//    of the two in turns, medians. Goal: at most 3 times the pass with one.
// 2. 1,000 once-events that run a tiny program, all at one time, in a store of 10,000 events,
//    armed as the editor arms: every one performed, and the last program's start within 2 s of
//    their time. Then the same with an editor running (its change listener on a shared list, as
//    the editor holds it): every write-back then waits for the editor's answer.
// Each beside its peer on the same device: a trivial program started the same way whose only work
// is starting the tiny program (once or 32 times), and 32 of them at once starting 1,000 in all;
// what a process start costs on the machine bounds both figures, and what the runners add to the
// starts has goals of its own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_figure.h"
#include "core/change_listener.h"
#include "core/shared_event_list.h"
#include "core/store_identity.h"
#include "platform/base/text.h"
#include "platform/files/process.h"

namespace {

using namespace orlavo;
using bench::BenchDevice;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kGroup = 32;
constexpr std::size_t kCrowd = 1'000;
constexpr double kCrowdGoalS = 2;
// What the runners may add to the program starts their events make, at most (see bench/README.md).
constexpr double kOverStarts = 1.25;
constexpr double kCrowdOverStarts = 1.5;

// One runner pass for the events `ids` at a time just past; milliseconds from its start to its
// exit, or nullopt when it did not end or did not start a program per event.
std::optional<double> timedPass(BenchDevice& bench, const std::u16string& ids, std::size_t due) {
    const std::size_t before = bench.entries("program", bench::kTick).size();
    const std::u16string arguments = u"/T=\"" +
                                     ce::toUtf16(std::to_string(bench.now() - bench::kTicksPerMs)) +
                                     u"\" /ID=\"" + ids + u"\"";
    const auto begin = Clock::now();
    auto process = ce::startProcess(bench.device(), bench::kRunner, arguments);
    if (!process || process->wait(600'000) != ce::Process::WaitResult::Exited) return std::nullopt;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (bench.entries("program", bench::kTick).size() != before + due) return std::nullopt;
    return ms;
}

// Milliseconds from starting the trivial program, which starts the tiny program `starts` times, to
// its exit.
std::optional<double> timedTrivial(BenchDevice& bench, int starts) {
    const auto begin = Clock::now();
    auto process =
        ce::startProcess(bench.device(), bench::kFirstAction, ce::toUtf16(std::to_string(starts)));
    if (!process || process->wait(600'000) != ce::Process::WaitResult::Exited ||
        process->exitCode() != 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// The same ratio for the trivial program: what 31 more program starts cost the machine. Beside
// it, the runner's pass with 32 due events (`runnerMs`) against the trivial program's 32 starts:
// what the runner adds to the starts its events make (goal: at most a quarter more).
bool trivialRatio(BenchDevice& bench, int rounds, double runnerMs) {
    std::vector<double> single;
    std::vector<double> group;
    for (int round = 0; round < rounds; ++round) {
        const auto a = timedTrivial(bench, 1);
        const auto b = timedTrivial(bench, static_cast<int>(kGroup));
        if (!a || !b) {
            std::fprintf(stderr, "due_bench: the trivial program did not start its programs\n");
            return false;
        }
        single.push_back(*a);
        group.push_back(*b);
    }
    const double oneMs = bench::quantile(single, 0.5);
    const double groupMs = bench::quantile(group, 0.5);
    std::printf("trivial program start to exit, median of %d (ms): 32 starts %.1f  1 start %.1f\n",
                rounds, groupMs, oneMs);
    bench::printFigure({"8 peer: a trivial program starting 32 programs vs 1", groupMs, "ms", "-",
                        oneMs, groupMs / oneMs, std::nullopt});
    bench::printFigure(
        {"8 runner pass, 32 due, 1,000 events, against the trivial program's 32 "
         "starts",
         runnerMs, "ms", "<= 1.25x", groupMs, runnerMs / groupMs,
         runnerMs <= kOverStarts * groupMs});
    return true;
}

// 32 trivial programs started at once, as the service starts the runners of 1,000 due events, that
// start 1,000 programs in all: seconds from their start to the last program's start.
std::optional<double> trivialCrowd(BenchDevice& bench) {
    const ce::FileTime begin = bench.now();
    const auto counted = [&] {
        std::size_t n = 0;
        ce::FileTime last = begin;
        for (const auto& entry : bench.entries("program", bench::kTick)) {
            if (entry.time < begin) continue;
            ++n;
            last = std::max(last, entry.time);
        }
        return std::pair(n, last);
    };
    std::vector<ce::Process> starters;
    for (std::size_t left = kCrowd; left > 0;) {
        const std::size_t share = std::min(left, kGroup);
        left -= share;
        auto process = ce::startProcess(bench.device(), bench::kFirstAction,
                                        ce::toUtf16(std::to_string(share)));
        if (!process) return std::nullopt;
        starters.push_back(std::move(*process));
    }
    for (auto& starter : starters) {
        if (starter.wait(600'000) != ce::Process::WaitResult::Exited) return std::nullopt;
    }
    const auto [n, last] = counted();
    if (n != kCrowd) return std::nullopt;
    return bench::ms(begin, last) / 1000;
}

// The median pass with 32 due events, or nullopt when a pass failed.
std::optional<double> passRatio(BenchDevice& bench, std::size_t storeSize, int rounds) {
    // The due events first (uids 1 to 32, so that "/ID=" holds them all), a day past so that
    // nothing arms them; the rest a year ahead.
    ORVList list;
    const ce::FileTime now = bench.now();
    for (std::size_t i = 0; i < kGroup; ++i) {
        if (list.append(bench::runProgramEvent(now - ce::kTicksPerDay, u"/G")) == nullptr) {
            return std::nullopt;
        }
    }
    if (!bench::fillTo(list, storeSize, now) || !bench.save(list)) return std::nullopt;
    std::u16string all;
    std::size_t listed = 0;
    for (auto event = list.begin(); listed < kGroup; ++event, ++listed) {
        if (listed > 0) all += u",";
        all += ce::toUtf16(std::to_string(event->uid));
    }
    const std::u16string one = ce::toUtf16(std::to_string(list.head()->uid));

    std::vector<double> single;
    std::vector<double> group;
    for (int round = 0; round < rounds; ++round) {
        const auto a = timedPass(bench, one, 1);
        const auto b = timedPass(bench, all, kGroup);
        if (!a || !b) {
            std::fprintf(stderr, "due_bench: a pass at %zu events did not perform its events\n",
                         storeSize);
            return std::nullopt;
        }
        single.push_back(*a);
        group.push_back(*b);
    }
    const double oneMs = bench::quantile(single, 0.5);
    const double groupMs = bench::quantile(group, 0.5);
    const std::string size = storeSize == 1'000 ? "1,000" : "100,000";
    std::printf(
        "runner pass start to exit, %s events, median of %d (ms): 32 due %.1f  1 due %.1f\n",
        size.c_str(), rounds, groupMs, oneMs);
    bench::printFigure({"8 runner pass, 32 due vs 1 due, " + size + " events", groupMs, "ms",
                        "<= 3x the pass with 1", oneMs, groupMs / oneMs, groupMs <= 3 * oneMs});
    return groupMs;
}

// 1,000 events at one time in a store of 10,000; with `editor`, an editor's change listener runs
// in this process for the whole of it.
bool crowd(BenchDevice& bench, bool editor) {
    // Other events of the store run the program with other parameters.
    const std::string tag = editor ? "/E=" : "/C=";
    const ce::FileTime due = bench.now() + 5 * ce::kTicksPerSecond;
    ORVList list;
    for (std::size_t i = 0; i < kCrowd; ++i) {
        if (list.append(bench::runProgramEvent(due, ce::toUtf16(tag + std::to_string(i)))) ==
            nullptr) {
            return false;
        }
    }
    if (!bench::fillTo(list, 10'000, due) || !bench.save(list)) return false;

    SharedEventList events;
    std::atomic<int> answered = 0;  // write-backs the editor took over
    std::unique_ptr<ChangeListener> listener;
    if (editor) {
        const auto store = StoreIdentity::at(bench.device().root(), bench::kStore);
        if (!store) return false;
        {
            auto access = events.access();
            access->setPath(store->hostPath());
            if (!access->load().ok()) return false;
        }
        listener = ChangeListener::start(*store, u"\\Program Files\\Orlavo\\", events,
                                         [&answered] { ++answered; });
        if (!listener) return false;
    }
    if (!bench.arm()) return false;

    auto performed = [&] {
        std::vector<ce::LogEntry> found;
        for (auto& entry : bench.entries("program", bench::kTick)) {
            if (entry.fields.value("arguments", "").starts_with(tag)) {
                found.push_back(std::move(entry));
            }
        }
        return found;
    };
    std::vector<ce::LogEntry> done;
    std::size_t seen = 0;
    auto lastChange = Clock::now();
    // Until all are performed, or nothing more happened for 30 s after their time.
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        done = performed();
        if (done.size() >= kCrowd) break;
        if (done.size() != seen) {
            seen = done.size();
            lastChange = Clock::now();
        }
        if (bench.now() > due && Clock::now() - lastChange > std::chrono::seconds(30)) break;
    }
    if (listener) listener.reset();

    std::set<std::string> distinct;
    ce::FileTime last = due;
    for (const auto& entry : done) {
        distinct.insert(entry.fields.value("arguments", ""));
        last = std::max(last, entry.time);
    }
    const double lastS = bench::ms(due, last) / 1000;
    const std::string with = editor ? "editor running" : "no editor";
    // The peer: the same number of program starts by 32 trivial programs at once, no store.
    std::optional<double> peerS;
    if (!editor) {
        peerS = trivialCrowd(bench);
        if (!peerS) {
            std::fprintf(stderr, "due_bench: the trivial programs did not start 1,000 programs\n");
            return false;
        }
        std::printf(
            "32 trivial programs starting 1,000 programs at once: the last %.2f s after "
            "their start\n",
            *peerS);
    }
    std::printf(
        "1,000 due at one time on 10,000 events, %s: %zu performed (%zu distinct), the "
        "last %.2f s after their time; the editor took over %d write-backs\n",
        with.c_str(), done.size(), distinct.size(), lastS, answered.load());
    const bool all = distinct.size() == kCrowd && done.size() == kCrowd;
    bench::printFigure({"8 1,000 due on 10,000 events, " + with + ": performed",
                        static_cast<double>(distinct.size()), "events", editor ? "-" : "all 1,000",
                        std::nullopt, std::nullopt,
                        editor ? std::nullopt : std::optional<bool>(all)});
    bench::printFigure({"8 1,000 due on 10,000 events, " + with + ": last action", lastS, "s",
                        editor ? "-" : "<= 2 s", peerS,
                        peerS ? std::optional<double>(lastS / *peerS) : std::nullopt,
                        editor ? std::nullopt : std::optional<bool>(all && lastS <= kCrowdGoalS)});
    if (peerS) {
        bench::printFigure(
            {"8 1,000 due on 10,000 events, no editor: against 32 trivial programs' "
             "1,000 starts",
             lastS, "s", "<= 1.5x", peerS, lastS / *peerS,
             all && lastS <= kCrowdOverStarts * *peerS});
    }
    return true;
}

}  // namespace

int main() {
    auto bench = BenchDevice::make(
        "due-bench", {{TICK_PROGRAM, "tick.exe"}, {FIRST_ACTION_PROGRAM, "first_action.exe"}});
    if (!bench) return 1;
    const auto small = passRatio(*bench, 1'000, 9);
    const bool ok = small && trivialRatio(*bench, 9, *small) && passRatio(*bench, 100'000, 5) &&
                    crowd(*bench, false) && crowd(*bench, true);
    return ok ? 0 : 1;
}
