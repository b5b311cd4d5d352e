// The device's own time on a running device: its zone, daylight-saving changes, and each
// occurrence performed at most once (a clock moved back, a runner started early, a repeated hour),
// with the outcome of every handled event in the device's log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/base/text.h"
#include "platform/notify/notifications.h"
#include "platform/store/clock.h"
#include "runner_device.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

namespace fs = std::filesystem;

ce::FileTime at(int y, int mo, int d, int h, int mi, int s = 0) {
    return ce::makeFileTime(y, mo, d, h, mi, s).value();
}

class DeviceTimeE2eTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (!serviceStarted_) return;
        const ToolResult stopped = device.tool({CEDEVICE, "stop", dir()});
        EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    }

    std::string dir() const { return device.path().string(); }

    void startService(const std::vector<std::string>& environment = {}) {
        const ToolResult started = device.tool({CEDEVICE, "start", dir()}, environment);
        ASSERT_EQ(started.exitCode, 0) << started.err;
        serviceStarted_ = true;
    }

    void cedevice(const std::vector<std::string>& args) const {
        std::vector<std::string> line = {CEDEVICE};
        line.insert(line.end(), args.begin(), args.end());
        const ToolResult result = device.tool(line);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // Adds an event that starts the probe with `tag`; its uid.
    std::uint32_t addProbe(const std::vector<std::string>& schedule, const std::string& tag,
                           const std::vector<std::string>& environment = {}) const {
        std::vector<std::string> line = {ORLAVOCTL, "add", "--device", dir()};
        line.insert(line.end(), schedule.begin(), schedule.end());
        for (const std::string& arg :
             {std::string("--run"), ce::toUtf8(kProbePath), std::string("--params"), tag}) {
            line.push_back(arg);
        }
        const ToolResult added = device.tool(line, environment);
        EXPECT_EQ(added.exitCode, 0) << added.err;
        return added.exitCode == 0 ? static_cast<std::uint32_t>(std::stoul(added.out)) : 0;
    }

    std::size_t probeRuns(const std::string& tag) const {
        std::size_t runs = 0;
        for (const ce::LogEntry& entry : device.log()) {
            if (entry.kind == "program" &&
                entry.fields.value("path", "") == ce::toUtf8(kProbePath) &&
                entry.fields.value("arguments", "") == tag) {
                ++runs;
            }
        }
        return runs;
    }

    // The time of the probe's first start with `tag`.
    std::optional<ce::FileTime> probeTime(const std::string& tag) const {
        for (const ce::LogEntry& entry : device.log()) {
            if (entry.kind == "program" && entry.fields.value("arguments", "") == tag) {
                return entry.time;
            }
        }
        return std::nullopt;
    }

    // The outcomes the runner logged for the event, in order.
    std::vector<std::string> outcomes(std::uint32_t uid) const {
        std::vector<std::string> found;
        for (const ce::LogEntry& entry : device.log()) {
            if (entry.kind == "event" && entry.fields.value("uid", 0u) == uid) {
                found.push_back(entry.fields.value("outcome", ""));
            }
        }
        return found;
    }

    // The outcomes once `count` are logged: the runner logs them after its write-back, which
    // re-arms, so a test that saw the new trigger may still be ahead of the log.
    std::vector<std::string> outcomesOnceLogged(std::uint32_t uid, std::size_t count) const {
        (void)eventually([&] { return outcomes(uid).size() >= count; });
        return outcomes(uid);
    }

    // The start time of the runner's time trigger, when one is armed.
    std::optional<ce::FileTime> armedTime() const {
        for (const auto handle : ce::getUserNotificationHandles(device.device())
                                     .toOptional()
                                     .value_or(std::vector<ce::NotificationHandle>{})) {
            const auto trigger = ce::getUserNotification(device.device(), handle);
            if (trigger && trigger->type == ce::TriggerType::Time &&
                ce::equalsIgnoreCase(trigger->application, kRunnerPath)) {
                return ce::systemTimeToFileTime(trigger->start);
            }
        }
        return std::nullopt;
    }

    nlohmann::json clockStatus() const {
        const ToolResult status = device.tool({CEDEVICE, "status", dir(), "--json"});
        EXPECT_EQ(status.exitCode, 0) << status.err;
        return nlohmann::json::parse(status.out, nullptr, false)["clock"];
    }

    RunnerDevice device{Product::kInstalledPackage};

  private:
    bool serviceStarted_ = false;
};

// 02:30 does not exist in Berlin on 29 March 2026: the daily event runs once, at 03:00.
TEST_F(DeviceTimeE2eTest, SpringForwardDailyEventInTheGapRunsOnceAtTheGapsEnd) {
    cedevice({"set-timezone", dir(), "Europe/Berlin"});
    cedevice({"set-clock", dir(), "2026-03-29 01:59:45"});
    startService();
    const auto uid = addProbe({"--every-days", "1", "--time", "02:30"}, "spring");
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 3, 29, 2, 30); }));

    ASSERT_TRUE(eventually([&] { return probeRuns("spring") == 1; }));
    const auto ran = probeTime("spring");
    ASSERT_TRUE(ran);
    EXPECT_GE(*ran, at(2026, 3, 29, 3, 0));
    EXPECT_LT(*ran, at(2026, 3, 29, 3, 1));
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 3, 30, 2, 30); }));
    EXPECT_EQ(outcomesOnceLogged(uid, 1), std::vector<std::string>{"performed"});
    EXPECT_EQ(probeRuns("spring"), 1u);
}

// On 25 October 2026 Berlin's 02:00 to 03:00 comes twice: the daily 02:30 event runs at the first
// 02:30 only. Once the clocks went back, the engine arms the next day, not the second 02:30.
TEST_F(DeviceTimeE2eTest, FallBackDailyEventRunsOnceInTheRepeatedHour) {
    cedevice({"set-timezone", dir(), "Europe/Berlin"});
    cedevice({"set-clock", dir(), "2026-10-25 02:29:50"});  // the first pass
    startService();
    const auto uid = addProbe({"--every-days", "1", "--time", "02:30"}, "autumn");
    ASSERT_TRUE(eventually([&] { return probeRuns("autumn") == 1; }));
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 10, 26, 2, 30); }));

    // Just before the change; the service starts the time-change runner when the offset changes.
    const auto timeChanges = [&] {
        std::size_t starts = 0;
        for (const ce::LogEntry& entry : device.log()) {
            if (entry.kind == "notification" && entry.fields.value("arguments", "x").empty()) {
                ++starts;
            }
        }
        return starts;
    };
    cedevice({"set-clock", dir(), "2026-10-25 02:59:57"});
    // The setting of the clock has started its own time-change runner by now.
    const std::size_t before = timeChanges();
    ASSERT_TRUE(eventually([&] { return clockStatus().value("utcOffset", 0) == 3600; }));
    ASSERT_TRUE(eventually([&] { return timeChanges() > before; }));
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 10, 26, 2, 30); }));
    EXPECT_EQ(probeRuns("autumn"), 1u);
    EXPECT_EQ(outcomesOnceLogged(uid, 1), std::vector<std::string>{"performed"});
}

// A weekly Sunday 09:00 event in Berlin runs on 22 March 2026 (UTC+1), the clocks go forward in
// the night to 29 March, and it runs at 09:00 local again that Sunday (UTC+2), not at 10:00 or
// 08:00: the trigger stays in local time across the change.
TEST_F(DeviceTimeE2eTest, WeeklyEventAcrossTheChangeRunsAtItsLocalTimeTheWeekAfter) {
    cedevice({"set-timezone", dir(), "Europe/Berlin"});
    cedevice({"set-clock", dir(), "2026-03-22 08:59:50"});
    startService();
    const auto uid = addProbe({"--weekly", "sun", "--time", "09:00"}, "weekly");
    ASSERT_TRUE(eventually([&] { return probeRuns("weekly") == 1; }));
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 3, 29, 9, 0); }));

    // Through the change itself: the service wakes at it and the engine arms again.
    cedevice({"set-clock", dir(), "2026-03-29 01:59:55"});
    ASSERT_TRUE(eventually([&] { return clockStatus().value("utcOffset", 0) == 7200; }));
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 3, 29, 9, 0); }));
    EXPECT_EQ(probeRuns("weekly"), 1u);

    // Moved on to just before 09:00 instead of waiting seven hours.
    cedevice({"set-clock", dir(), "2026-03-29 08:59:55"});
    ASSERT_TRUE(eventually([&] { return probeRuns("weekly") == 2; }));
    std::vector<ce::FileTime> runs;
    for (const ce::LogEntry& entry : device.log()) {
        if (entry.kind == "program" && entry.fields.value("arguments", "") == "weekly") {
            runs.push_back(entry.time);
        }
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GE(runs[1], at(2026, 3, 29, 9, 0));
    EXPECT_LT(runs[1], at(2026, 3, 29, 9, 1));
    ASSERT_TRUE(eventually([&] { return armedTime() == at(2026, 4, 5, 9, 0); }));
    EXPECT_EQ(outcomesOnceLogged(uid, 2), (std::vector<std::string>{"performed", "performed"}));
}

// A once event that ran does not run again when the clock is moved back over it. (A daily event
// keeps the time-change trigger armed, so that the clock change re-arms the once event.)
TEST_F(DeviceTimeE2eTest, ClockMovedBackOverAPerformedOnceEventDoesNotPerformItAgain) {
    cedevice({"set-clock", dir(), "2031-05-05 08:59:50"});
    startService();
    (void)addProbe({"--every-days", "1", "--time", "12:00"}, "keeper");
    const auto uid = addProbe({"--once", "2031-05-05 09:00:00"}, "once");
    ASSERT_TRUE(eventually([&] { return probeRuns("once") == 1; }));

    cedevice({"set-clock", dir(), "2031-05-05 08:59:57"});
    ASSERT_TRUE(eventually([&] { return outcomes(uid).size() == 2; }));
    EXPECT_EQ(outcomes(uid), (std::vector<std::string>{"performed", "already-performed"}));
    EXPECT_EQ(probeRuns("once"), 1u);
}

// A runner started by hand 40 s before the event's time performs at once; the device's own start
// at the event's time then finds it performed.
TEST_F(DeviceTimeE2eTest, ARunnerStartedFortySecondsEarlyPerformsOnce) {
    cedevice({"set-clock", dir(), "2031-05-05 08:59:20"});
    startService();
    const auto uid = addProbe({"--once", "2031-05-05 09:00:00"}, "early");
    ASSERT_EQ(device.runRunner(scheduledCommandLine(at(2031, 5, 5, 9, 0), std::to_string(uid))), 0);
    EXPECT_EQ(probeRuns("early"), 1u);
    // Moved on instead of waiting the 40 s.
    cedevice({"set-clock", dir(), "2031-05-05 08:59:58"});
    ASSERT_TRUE(eventually([&] { return outcomes(uid).size() == 2; }));
    EXPECT_EQ(outcomes(uid), (std::vector<std::string>{"performed", "already-performed"}));
    EXPECT_EQ(probeRuns("early"), 1u);
}

// The service, orlavoctl and the runners each run with a TZ of their own; they agree on the
// device's time, and the next occurrence is the same for all.
TEST_F(DeviceTimeE2eTest, ProgramsWithDifferentTzAgreeOnTheNextOccurrence) {
    cedevice({"set-timezone", dir(), "Asia/Tokyo"});
    cedevice({"set-clock", dir(), "2031-05-05 08:00:00"});
    startService({"TZ=America/New_York"});
    const auto uid = addProbe({"--every-days", "1", "--time", "09:00"}, "agree", {"TZ=UTC"});
    const ce::FileTime expected = at(2031, 5, 5, 9, 0);
    EXPECT_TRUE(eventually([&] { return armedTime() == expected; }));
    for (const char* tz : {"TZ=UTC", "TZ=Australia/Lord_Howe", "TZ=:Europe/Berlin", "TZ"}) {
        const ToolResult next = device.tool(
            {ORLAVOCTL, "next", "--device", dir(), "--uid", std::to_string(uid), "--json"}, {tz});
        ASSERT_EQ(next.exitCode, 0) << next.err;
        EXPECT_EQ(nlohmann::json::parse(next.out)["next"][0], expected) << tz;
    }
}

// The host's zone, changed while the service runs (a file TZ names, swapped), moves nothing:
// the device keeps its local time, and each event runs once at its time, whichever way the
// host's zone moved.
TEST_F(DeviceTimeE2eTest, TheHostsZoneChangingUnderTheServiceMovesNothing) {
    const fs::path zoneFile = device.path() / "host-zone";
    const auto pointHostAt = [&](const char* zone) {
        const fs::path next = zoneFile.string() + ".new";
        fs::remove(next);
        fs::create_symlink(fs::path("/usr/share/zoneinfo") / zone, next);
        fs::rename(next, zoneFile);
    };
    pointHostAt("Europe/Berlin");
    const std::string tz = "TZ=:" + zoneFile.string();

    cedevice({"set-timezone", dir(), "Asia/Tokyo"});
    cedevice({"set-clock", dir(), "2031-05-05 08:59:50"});
    startService({tz});
    const auto west = addProbe({"--once", "2031-05-05 09:00:00"}, "west", {tz});
    const auto east = addProbe({"--once", "2031-05-05 09:01:00"}, "east", {tz});
    pointHostAt("America/Los_Angeles");  // west of the host's zone
    ASSERT_TRUE(eventually([&] { return probeRuns("west") == 1; }));
    pointHostAt("Asia/Kolkata");                            // east of it
    cedevice({"set-clock", dir(), "2031-05-05 09:00:55"});  // times are whole minutes
    ASSERT_TRUE(eventually([&] { return probeRuns("east") == 1; }));

    const auto westRan = probeTime("west");
    const auto eastRan = probeTime("east");
    ASSERT_TRUE(westRan && eastRan);
    EXPECT_GE(*westRan, at(2031, 5, 5, 9, 0, 0));
    EXPECT_LT(*westRan, at(2031, 5, 5, 9, 1, 0));
    EXPECT_GE(*eastRan, at(2031, 5, 5, 9, 1, 0));
    EXPECT_LT(*eastRan, at(2031, 5, 5, 9, 2, 0));
    EXPECT_EQ(outcomesOnceLogged(west, 1), std::vector<std::string>{"performed"});
    EXPECT_EQ(outcomesOnceLogged(east, 1), std::vector<std::string>{"performed"});
    EXPECT_EQ(clockStatus().value("zone", ""), "Asia/Tokyo");
}

}  // namespace
}  // namespace orlavo::test
