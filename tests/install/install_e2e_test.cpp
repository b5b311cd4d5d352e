// Whole-device runs of the installed product: the real package from the build's bin/, the device
// service, the engine and the runner.
#include <gtest/gtest.h>

#include <chrono>

#include "install_test_support.h"
#include "platform/store/clock.h"
#include "platform/store/device_db.h"
#include "platform/store/device_log.h"
#include "tests/device/create/private_tree.h"
#include "tests/support/device_programs.h"

namespace orlavo::test {
namespace {

const std::u16string kRunner = u"\\Program Files\\Orlavo\\OrlavoUtil.exe";

class InstalledDeviceTest : public InstallTest {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        const auto installed = cedevice({"install", device.string(), "--from", BIN_DIR});
        ASSERT_EQ(installed.exitCode, 0) << installed.err;
        const auto started = cedevice({"start", device.string()});
        ASSERT_EQ(started.exitCode, 0) << started.err;
        serviceStarted_ = true;
    }
    void TearDown() override {
        if (serviceStarted_) {
            const auto stopped = cedevice({"stop", device.string()});
            EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
        }
    }

    ProgramResult orlavoctl(std::vector<std::string> args) {
        args.insert(args.begin(), ORLAVOCTL);
        return runProgram(args, folder.path());
    }

    ce::FileTime deviceNow() const { return openDevice().clock().localNow(); }

    void setClock(ce::FileTime time) {
        const auto set = cedevice({"set-clock", device.string(), ce::formatDeviceTime(time)});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    std::vector<ce::NotificationTrigger> runnerNotifications() const {
        std::vector<ce::NotificationTrigger> ours;
        for (auto& trigger : notifications()) {
            if (ce::toUpper(trigger.application).find(ce::toUpper(kRunner)) !=
                std::u16string::npos) {
                ours.push_back(std::move(trigger));
            }
        }
        return ours;
    }

    bool armedFor(std::uint32_t uid) const {
        const std::u16string ids = u"/ID=\"" + ce::toUtf16(std::to_string(uid)) + u"\"";
        for (const auto& trigger : runnerNotifications()) {
            if (trigger.arguments.find(ids) != std::u16string::npos) return true;
        }
        return false;
    }

    bool smsSent(const std::string& text) const {
        auto db = ce::DeviceDb::open(root());
        const auto log = db ? ce::readLog(*db) : std::nullopt;
        if (!log) return false;
        for (const auto& entry : *log) {
            if (entry.kind == "sms" && entry.fields.value("text", "") == text) return true;
        }
        return false;
    }

    // A once-event that sends an SMS at `time` (whole minutes); its uid.
    std::uint32_t addEvent(ce::FileTime time, const std::string& text) {
        const auto added =
            orlavoctl({"add", "--device", device.string(), "--once", ce::formatDeviceTime(time),
                       "--sms", "5551234", "--text", text});
        EXPECT_EQ(added.exitCode, 0) << added.err;
        return static_cast<std::uint32_t>(std::stoul(added.out.empty() ? "0" : added.out));
    }

  private:
    bool serviceStarted_ = false;
};

// The event's notifications are gone before the reboot, so only the boot check can bring it back:
// at boot it arms the runner 40 s later, the runner asks the engine to recalculate, and the event
// fires at its time. The device clock is moved on instead of waiting.
TEST_F(InstalledDeviceTest, AnEventStoredBeforeARebootFiresAfterIt) {
    const ce::FileTime now = deviceNow();
    const ce::FileTime eventTime = now - now % ce::kTicksPerMinute + 10 * ce::kTicksPerMinute;
    const std::uint32_t uid = addEvent(eventTime, "after the reboot");
    ASSERT_TRUE(eventually([&] { return armedFor(uid); })) << "orlavoctl re-arms the engine";
    // A runner that the installation started may still be re-arming: cleared once it has ended,
    // the notifications stay cleared.
    ASSERT_TRUE(eventually([&] { return !programOfDeviceRuns(device / "fs"); }));
    ce::Device handle = openDevice();
    for (const auto armed : ce::getUserNotificationHandles(handle).toOptional().value_or(
             std::vector<ce::NotificationHandle>{})) {
        (void)ce::clearUserNotification(handle, armed);
    }
    ASSERT_TRUE(notifications().empty());

    const ce::FileTime beforeBoot = deviceNow();
    const auto rebooted = cedevice({"reboot", device.string()});
    ASSERT_EQ(rebooted.exitCode, 0) << rebooted.err;
    std::vector<ce::NotificationTrigger> boot;
    ASSERT_TRUE(eventually([&] {
        boot = runnerNotifications();
        return !boot.empty();
    })) << "the boot check arms the runner";
    ASSERT_EQ(boot.size(), 1u);
    EXPECT_EQ(boot[0].arguments, u"");
    const ce::FileTime bootStart = ce::systemTimeToFileTime(boot[0].start).value_or(0);
    EXPECT_GE(bootStart, beforeBoot + 40 * ce::kTicksPerSecond);
    EXPECT_LT(bootStart, beforeBoot + 100 * ce::kTicksPerSecond);

    setClock(bootStart + ce::kTicksPerSecond);
    ASSERT_TRUE(eventually([&] { return armedFor(uid); })) << "the runner re-armed the event";
    EXPECT_FALSE(smsSent("after the reboot"));

    setClock(eventTime - 2 * ce::kTicksPerSecond);
    EXPECT_TRUE(eventually([&] { return smsSent("after the reboot"); }));
}

// Whatever the installer, the service, orlavoctl, the engine and the runner made in the device is
// private to its owner.
TEST_F(InstalledDeviceTest, EverythingMadeInTheDeviceIsPrivateToItsOwner) {
    const ce::FileTime now = deviceNow();
    const ce::FileTime eventTime = now - now % ce::kTicksPerMinute + 10 * ce::kTicksPerMinute;
    const std::uint32_t uid = addEvent(eventTime, "private");
    ASSERT_TRUE(eventually([&] { return armedFor(uid); }));
    setClock(eventTime - 2 * ce::kTicksPerSecond);
    ASSERT_TRUE(eventually([&] { return smsSent("private"); }));

    EXPECT_EQ(notPrivate(device), std::vector<std::string>{});
}

TEST_F(InstalledDeviceTest, AfterUninstallNoNotificationOfTheRunnerRemains) {
    const ce::FileTime now = deviceNow();
    const std::uint32_t uid =
        addEvent(now - now % ce::kTicksPerMinute + 30 * ce::kTicksPerMinute, "never");
    ASSERT_TRUE(eventually([&] { return armedFor(uid) && runnerNotifications().size() == 2; }))
        << "the event trigger and the clock-change trigger";
    ce::NotificationTrigger other;
    other.application = u"\\Program Files\\Other\\OtherUtil.exe";
    other.start = ce::fileTimeToSystemTime(now + ce::kTicksPerDay);
    ce::Device handle = openDevice();
    ASSERT_TRUE(ce::setUserNotification(handle, other));

    const auto removed = cedevice({"uninstall", device.string()});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_TRUE(runnerNotifications().empty());
    const auto left = notifications();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].application, other.application);
}

}  // namespace
}  // namespace orlavo::test
