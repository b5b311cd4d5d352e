// The whole road of one event on a running device: stored by orlavoctl, armed by the engine
// Orlavo.dll, started by the device service at its time, performed by OrlavoUtil.exe with its
// write-back handed to a running editor, and armed again for its next occurrence.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/store/clock.h"
#include "platform/notify/notifications.h"
#include "platform/base/text.h"
#include "runner_device.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

namespace orlavo::test {
namespace {

using namespace std::chrono_literals;


class RunnerE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ToolResult started = device.tool({CEDEVICE, "start", device.path().string()});
        ASSERT_EQ(started.exitCode, 0) << started.err;
        serviceStarted_ = true;
    }
    void TearDown() override {
        if (!serviceStarted_) return;
        const ToolResult stopped = device.tool({CEDEVICE, "stop", device.path().string()});
        EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
    }

    void setClock(const std::string& time) const {
        const ToolResult set = device.tool({CEDEVICE, "set-clock", device.path().string(), time});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    ToolResult orlavoctl(std::vector<std::string> args) const {
        args.insert(args.begin(), ORLAVOCTL);
        return device.tool(args);
    }

    const ce::LogEntry* probeStart(const std::vector<ce::LogEntry>& log) const {
        for (const ce::LogEntry& entry : log) {
            if (entry.kind == "program" && entry.fields.value("path", "") == ce::toUtf8(kProbePath))
                return &entry;
        }
        return nullptr;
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

    RunnerDevice device{Product::kInstalledPackage};

  private:
    bool serviceStarted_ = false;
};

TEST_F(RunnerE2eTest, RunProgramEventIsPerformedAtItsTimeWrittenBackAndArmedAgain) {
    const ce::FileTime today = *ce::makeFileTime(2031, 5, 5, 9, 0);
    const ce::FileTime tomorrow = today + ce::kTicksPerDay;
    setClock("2031-05-05 08:55:00");

    const ToolResult added =
        orlavoctl({"add", "--device", device.path().string(), "--every-days", "1", "--time",
                   "09:00", "--run", ce::toUtf8(kProbePath), "--params", "road of one event"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const auto uid = static_cast<std::uint32_t>(std::stoul(added.out));
    ChildProcess editor({EDITOR_STANDIN, device.path().string()});
    ASSERT_TRUE(editor.waitForLine("ready"));
    ASSERT_TRUE(eventually([&] { return armedTime() == today; })) << "armed by the engine";
    // Moved on instead of waiting; the clock change makes the runner re-arm, for the same time.
    setClock("2031-05-05 08:59:57");

    ASSERT_TRUE(eventually([&] { return probeStart(device.log()) != nullptr; }));
    const auto log = device.log();
    const ce::LogEntry* started = probeStart(log);
    EXPECT_EQ(started->fields.value("arguments", ""), "road of one event");
    EXPECT_GE(started->time, today);

    // The write-back reached the running editor, and the runner re-armed the following day.
    EXPECT_TRUE(editor.waitForLine("notice"));
    EXPECT_EQ(device.syncUid(), uid);
    EXPECT_TRUE(eventually([&] { return armedTime() == tomorrow; }));

    const ToolResult active = orlavoctl({"active", "--device", device.path().string(), "--json"});
    ASSERT_EQ(active.exitCode, 0) << active.err;
    const auto json = nlohmann::json::parse(active.out);
    ASSERT_EQ(json["events"].size(), 1u);
    EXPECT_EQ(json["events"][0]["uid"], uid);
    EXPECT_EQ(json["events"][0]["next"], tomorrow);
}

}  // namespace
}  // namespace orlavo::test
