// A group of events is due, its time triggers are set, but the device service has not started
// them yet (it is down while the clock moves just past the group's time). A recalculation made
// meanwhile by an unrelated change leaves those triggers to the service, and once the service
// runs, every event of the group is performed once, within the runner's minute for late starts.
#include <gtest/gtest.h>

#include <string>

#include "platform/store/clock.h"
#include "platform/base/text.h"
#include "recorder_events.h"
#include "reliability_device.h"

namespace orlavo::reliability {
namespace {

using namespace std::chrono_literals;

// More than two runner starts can name: three triggers at one time.
constexpr int kGroup = 80;

TEST(DueGroup, ARecalculationLeavesTheDueTriggersToTheService) {
    ReliabilityDevice device(DeviceSetup::kInstalled);
    ASSERT_NO_FATAL_FAILURE(installRecorder(device));
    const ce::FileTime now = device.now();
    const ce::FileTime minute = now - now % ce::kTicksPerMinute + 2 * ce::kTicksPerMinute;
    std::vector<ORVItem> events;
    std::vector<std::uint32_t> uids;
    for (std::uint32_t uid = 1; uid <= kGroup; ++uid) {
        events.push_back(recorderEvent(uid, minute));
        uids.push_back(uid);
    }
    ASSERT_NO_FATAL_FAILURE(device.saveStore(events));
    ASSERT_NO_FATAL_FAILURE(recalculateInChild(device));
    const auto armed = runnerTimeTriggers(device);
    ASSERT_EQ(armed.size(), 3u);

    // The service is down: moving the clock starts nothing.
    device.setClock(minute + 5 * ce::kTicksPerSecond);
    // An unrelated event added an hour later recalculates.
    const ce::FileTime later = minute + ce::kTicksPerHour;
    const auto added =
        device.run({ORLAVOCTL, "add", "--device", device.dir(), "--once",
                    ce::formatDeviceTime(later), "--sms", "5550100", "--text", "later"});
    ASSERT_EQ(added.exitCode, 0) << added.err;

    const auto after = runnerTimeTriggers(device);
    ASSERT_EQ(after.size(), 4u) << "the group's triggers were cleared";
    for (std::size_t i = 0; i < armed.size(); ++i) {
        EXPECT_EQ(after[i].handle, armed[i].handle);
        EXPECT_EQ(after[i].trigger, armed[i].trigger);
    }
    EXPECT_EQ(ce::systemTimeToFileTime(after[3].trigger.start), later);

    ASSERT_GT(device.startService(), 0);
    const auto done = [&] {
        if (device.programRuns() || runnerTimeTriggers(device).size() != 1) return false;
        return recorderStarts(device.log("program")).size() == uids.size();
    };
    EXPECT_TRUE(eventually(done, 120s));
    const auto starts = recorderStarts(device.log("program"));
    for (const std::uint32_t uid : uids) {
        const auto found = starts.find(uid);
        EXPECT_EQ(found == starts.end() ? 0 : found->second, 1) << "uid " << uid;
    }
    EXPECT_TRUE(device.log("sms").empty()) << "the later event is not due";
}

// Groups a few seconds apart, and a runner that starts late: the service was down while the clock
// passed all of them. The first group's runner re-arms from past the later groups' times; they
// were armed ahead with the first, so each of their events is performed once all the same.
TEST(DueGroup, GroupsDueShortlyAfterTheNearestAreArmedWithIt) {
    ReliabilityDevice device(DeviceSetup::kInstalled);
    ASSERT_NO_FATAL_FAILURE(installRecorder(device));
    const ce::FileTime now = device.now();
    const ce::FileTime minute = now - now % ce::kTicksPerMinute + 2 * ce::kTicksPerMinute;
    // uid 1..3 at the minute, 4..6 a second later, 7..9 at its 30th second; 10 a minute and a
    // second after it, beyond the span armed ahead.
    std::vector<ORVItem> events;
    const ce::FileTime offsets[] = {0, ce::kTicksPerSecond, 30 * ce::kTicksPerSecond};
    for (std::uint32_t uid = 1; uid <= 9; ++uid) {
        events.push_back(recorderEvent(uid, minute + offsets[(uid - 1) / 3]));
    }
    events.push_back(recorderEvent(10, minute + ce::kTicksPerMinute + ce::kTicksPerSecond));
    ASSERT_NO_FATAL_FAILURE(device.saveStore(events));
    ASSERT_NO_FATAL_FAILURE(recalculateInChild(device));
    ASSERT_EQ(runnerTimeTriggers(device).size(), 3u) << "one trigger per group within the minute";

    device.setClock(minute + 40 * ce::kTicksPerSecond);
    ASSERT_GT(device.startService(), 0);
    const auto done = [&] {
        return !device.programRuns() && recorderStarts(device.log("program")).size() == 9;
    };
    EXPECT_TRUE(eventually(done, 120s));
    const auto starts = recorderStarts(device.log("program"));
    for (std::uint32_t uid = 1; uid <= 9; ++uid) {
        const auto found = starts.find(uid);
        EXPECT_EQ(found == starts.end() ? 0 : found->second, 1) << "uid " << uid;
    }
    EXPECT_EQ(starts.count(10), 0u) << "uid 10 is not due yet";
}

}  // namespace
}  // namespace orlavo::reliability
