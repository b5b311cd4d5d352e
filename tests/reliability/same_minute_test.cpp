// Many events due in one minute, round after round on one device with the product installed:
// either all at one time, a group that one runner start cannot name (it takes at most 32
// identifiers, so the group is armed as several time triggers at that time), or spread over the
// 60 seconds of the minute. Every event runs exactly once: the device log shows one start of the
// recorder per event. Each round sets the device clock to just before its minute with
// `cedevice set-clock`, so no round waits for the wall clock to get there.
//
// For 100 events at one time the device service's claim pause holds the service until each runner
// it started has ended. That is the order in which a runner, re-arming for the following
// occurrence, meets the triggers of its own group that the service has not started yet. The 500
// events of one time go without the pause, so that the runners of the group run side by side (and
// none of them starts after the runner's minute for late starts).
//
// The cases of 500 events are run once in a plain run; `make stress` repeats their rounds for
// ORLAVO_STRESS_SECONDS.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "platform/store/clock.h"
#include "platform/store/registry.h"
#include "recorder_events.h"
#include "reliability_device.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

enum class Shape { kOneTime, kSpread };

struct SameMinuteCase {
    const char* name;
    Shape shape;
    int events;
    int rounds;
    bool claimPause;
    bool stress;  // repeated for the whole duration of a stress run
};

// The case's name when gtest shows the parameter of a failed test.
void PrintTo(const SameMinuteCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr std::uint32_t kClaimPauseMs = 60'000;

// How many events ran once, how many more than once, and how many not at all.
struct Tally {
    int once = 0;
    int again = 0;
    int missing = 0;
};

Tally tally(const std::map<std::uint32_t, int>& starts, const std::vector<std::uint32_t>& uids) {
    Tally t;
    for (const std::uint32_t uid : uids) {
        const auto found = starts.find(uid);
        const int count = found == starts.end() ? 0 : found->second;
        if (count == 0) ++t.missing;
        if (count == 1) ++t.once;
        if (count > 1) ++t.again;
    }
    return t;
}

class SameMinute : public ::testing::TestWithParam<SameMinuteCase> {
  protected:
    // The events of one round, due in the minute that starts at `minute`.
    std::vector<ORVItem> roundEvents(ce::FileTime minute, int count) {
        std::vector<ORVItem> events;
        for (int i = 0; i < count; ++i) {
            const ce::FileTime offset =
                GetParam().shape == Shape::kOneTime
                    ? 0
                    : static_cast<ce::FileTime>(i % 60) * ce::kTicksPerSecond;
            events.push_back(recorderEvent(nextUid_++, minute + offset));
        }
        return events;
    }

    ReliabilityDevice device{DeviceSetup::kInstalled};

  private:
    std::uint32_t nextUid_ = 1;
};

TEST_P(SameMinute, EveryEventRunsExactlyOnce) {
    const SameMinuteCase& c = GetParam();
    const bool stress = c.stress && isStressRun();
    const int count = c.events;
    ASSERT_NO_FATAL_FAILURE(installRecorder(device));
    if (c.claimPause) {
        auto registry = ce::Registry::open(device.root());
        ASSERT_TRUE(registry);
        ASSERT_TRUE(registry->setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey,
                                       ce::kServiceClaimPauseValue, kClaimPauseMs));
    }
    ASSERT_GT(device.startService(), 0);

    const auto begun = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> everyUid;
    int rounds = 0;
    while (stress ? rounds == 0 || std::chrono::steady_clock::now() - begun < stressDuration()
                  : rounds < c.rounds) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        const ce::FileTime now = device.now();
        const ce::FileTime minute = now - now % ce::kTicksPerMinute + 2 * ce::kTicksPerMinute;
        const std::vector<ORVItem> events = roundEvents(minute, count);
        std::vector<std::uint32_t> uids;
        for (const ORVItem& event : events) uids.push_back(event.uid);
        everyUid.insert(everyUid.end(), uids.begin(), uids.end());

        ASSERT_NO_FATAL_FAILURE(device.saveStore(events));
        ASSERT_NO_FATAL_FAILURE(recalculateInChild(device));
        const auto armed = runnerTimeTriggers(device);
        // One time: its shares of 32 identifiers. Spread: every second of the minute is armed
        // ahead with the first, one trigger each.
        ASSERT_EQ(armed.size(),
                  c.shape == Shape::kOneTime ? static_cast<std::size_t>((count + 31) / 32) : 60u);
        for (std::size_t i = 0; i < armed.size(); ++i) {
            const ce::FileTime offset =
                c.shape == Shape::kOneTime ? 0 : static_cast<ce::FileTime>(i) * ce::kTicksPerSecond;
            EXPECT_EQ(ce::systemTimeToFileTime(armed[i].trigger.start), minute + offset);
        }

        const auto moved = device.cedevice(
            {"set-clock", device.dir(), ce::formatDeviceTime(minute - ce::kTicksPerSecond)});
        ASSERT_EQ(moved.exitCode, 0) << moved.err;
        // Done when every event has run and nothing is left that could run one again: no time
        // trigger of the runner armed, no program of the device running.
        const auto done = [&] {
            if (device.programRuns() || !runnerTimeTriggers(device).empty()) return false;
            return tally(recorderStarts(device.log("program")), uids).missing == 0;
        };
        const bool finished = eventually(done, c.shape == Shape::kSpread ? 180s : 120s);
        const Tally t = tally(recorderStarts(device.log("program")), uids);
        ASSERT_TRUE(finished && t.once == count)
            << t.once << " of " << count << " events ran once, " << t.again << " more than once, "
            << t.missing << " not at all";
        ++rounds;
    }

    // The whole run as `cedevice log --json` shows it.
    const auto logged = device.cedevice({"log", device.dir(), "--json"});
    ASSERT_EQ(logged.exitCode, 0) << logged.err;
    std::vector<ce::LogEntry> entries;
    for (const auto& item : nlohmann::json::parse(logged.out)) {
        ce::LogEntry entry;
        entry.kind = item.value("kind", "");
        entry.fields = item;
        entries.push_back(std::move(entry));
    }
    const Tally whole = tally(recorderStarts(entries), everyUid);
    EXPECT_EQ(whole.once, static_cast<int>(everyUid.size()));
    std::printf("[ figures  ] %d rounds of %d events due in one minute (%s): each ran once\n",
                rounds, count, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SameMinute,
    ::testing::Values(SameMinuteCase{"OneTime100", Shape::kOneTime, 100, 20, true, false},
                      SameMinuteCase{"OneTime500", Shape::kOneTime, 500, 1, false, true},
                      SameMinuteCase{"Spread100", Shape::kSpread, 100, 1, false, false},
                      SameMinuteCase{"Spread500", Shape::kSpread, 500, 1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orlavo::reliability
