// The device service across real processes: `cedevice start` runs it detached, the stand-in
// program it starts writes down every start.
#include <signal.h>

#include <string>

#include "device/service/boot_count.h"
#include "device/service/service_lock.h"
#include "platform/notify/notifications.h"
#include "platform/notify/reboot.h"
#include "platform/store/registry.h"
#include "platform/notify/service_channel.h"
#include "platform/base/text.h"
#include "platform/base/time.h"
#include "tests/device/service/service_fixture.h"

namespace orlavo::test {
namespace {

ce::NotificationTrigger timeTrigger(std::u16string application, std::u16string arguments,
                                    ce::FileTime at) {
    ce::NotificationTrigger trigger;
    trigger.type = ce::TriggerType::Time;
    trigger.application = std::move(application);
    trigger.arguments = std::move(arguments);
    trigger.start = ce::fileTimeToSystemTime(at);
    return trigger;
}

ce::NotificationTrigger timeChangeTrigger(std::u16string application) {
    ce::NotificationTrigger trigger;
    trigger.type = ce::TriggerType::Event;
    trigger.event = ce::SystemEvent::TimeChange;
    trigger.application = std::move(application);
    return trigger;
}

// The calendar form keeps milliseconds only: a due time as the database holds it.
ce::FileTime wholeMilliseconds(ce::FileTime t) {
    return t - t % 10'000;
}

TEST_F(ServiceTest, TimeNotificationStartsItsProgramOnTimeAndOnlyOnce) {
    const pid_t service = startService();
    ASSERT_GT(service, 0);
    const auto program = install("a.exe");
    const auto cleared = install("cleared.exe");
    // Far enough ahead that the one set and cleared below is gone before it would fall due, even
    // on a loaded machine.
    const ce::FileTime due = wholeMilliseconds(deviceNow() + 5 * ce::kTicksPerSecond);
    const std::u16string arguments = u"/T=\"128853828000000000\" /ID=\"3,7\"";
    ASSERT_TRUE(ce::setUserNotification(dev(), timeTrigger(program, arguments, due)));
    // Set and cleared again while the service runs: the service must forget it at once.
    const auto gone =
        ce::setUserNotification(dev(), timeTrigger(cleared, u"", due - ce::kTicksPerSecond));
    ASSERT_TRUE(gone);
    ASSERT_TRUE(ce::clearUserNotification(dev(), *gone));

    ASSERT_TRUE(waitForRuns("a.exe", 1));
    const auto started = log("notification");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].fields["application"], "\\Program Files\\Test\\a.exe");
    EXPECT_EQ(started[0].fields["arguments"], ce::toUtf8(arguments));
    EXPECT_EQ(started[0].fields["due"], due);
    // Started once the device clock had reached the due time (how soon after is up to the load).
    EXPECT_GE(started[0].time, due);
    // The program sees exactly the arguments string.
    const auto line = runs("a.exe").at(0);
    EXPECT_EQ(line.substr(line.find(' ') + 1), ce::toUtf8(arguments));
    EXPECT_TRUE(runs("cleared.exe").empty());
    // A fired time notification is dropped.
    EXPECT_EQ(ce::getUserNotificationHandles(dev()).toOptional(),
              std::vector<ce::NotificationHandle>{});

    // The program has ended; the service reaps it without waiting for another wake.
    (void)eventually([&] { return zombieChildren(service).empty(); }, kWaitLimit);
    EXPECT_EQ(zombieChildren(service), std::vector<pid_t>{});
}

// Entries due at the same time are all taken before the first of their programs starts, so a
// program that clears the device's entries as soon as it runs (as re-arming does) cannot take the
// others' starts away. The claim pause holds the service until each program has ended, which
// gives every program the chance to clear before the service goes on.
TEST_F(ServiceTest, EntriesDueTogetherAreAllTakenBeforeTheirProgramsStart) {
    {
        auto registry = ce::Registry::open(root());
        ASSERT_TRUE(registry);
        ASSERT_TRUE(registry->setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey,
                                       ce::kServiceClaimPauseValue, 30'000));
    }
    // Set while the service is down, so that all three are due when it plans.
    const auto program = install("clear.exe");
    const ce::FileTime due = wholeMilliseconds(deviceNow());
    for (const std::u16string arguments : {u"1", u"2", u"3"}) {
        ASSERT_TRUE(ce::setUserNotification(dev(), timeTrigger(program, arguments, due)));
    }
    startService();
    ASSERT_TRUE(waitForRuns("clear.exe", 3)) << runs("clear.exe").size() << " of 3 started";
    std::vector<std::string> arguments;
    for (const auto& line : runs("clear.exe")) arguments.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(arguments, (std::vector<std::string>{"1", "2", "3"}));
    const auto started = log("notification");
    ASSERT_EQ(started.size(), 3u);
    for (const auto& entry : started) EXPECT_EQ(entry.fields["due"], due);
}

TEST_F(ServiceTest, SetClockStartsTheTimeChangeProgramsAndWhatFellDue) {
    startService();
    const auto changed = install("changed.exe");
    const auto later = install("later.exe");
    ASSERT_TRUE(ce::setUserNotification(dev(), timeChangeTrigger(changed)));
    const ce::FileTime noon = *ce::makeFileTime(2031, 5, 6, 12, 0, 0);
    ASSERT_TRUE(ce::setUserNotification(dev(), timeTrigger(later, u"/late", noon)));

    ASSERT_EQ(cedevice({"set-clock", device.string(), "2031-05-06 11:00:00"}).exitCode, 0);
    ASSERT_TRUE(waitForRuns("changed.exe", 1));
    EXPECT_TRUE(runs("later.exe").empty());

    // Moving past noon makes the time notification due at once; the time-change one stays set
    // and starts its program at every change.
    ASSERT_EQ(cedevice({"set-clock", device.string(), "2031-05-06 12:00:05"}).exitCode, 0);
    ASSERT_TRUE(waitForRuns("changed.exe", 2));
    ASSERT_TRUE(waitForRuns("later.exe", 1));
    const auto handles = ce::getUserNotificationHandles(dev());
    ASSERT_TRUE(handles);
    ASSERT_EQ(handles->size(), 1u);
    EXPECT_EQ(ce::getUserNotification(dev(), handles->front())->application, changed);
    // Time-change starts are logged with the time of the change.
    const auto started = log("notification");
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].fields["application"], "\\Program Files\\Test\\changed.exe");
    EXPECT_GE(started[0].fields["due"].get<ce::FileTime>(),
              *ce::makeFileTime(2031, 5, 6, 11, 0, 0));
}

TEST_F(ServiceTest, NotificationsThatFellDueWhileDownFireOnceAtStart) {
    const auto missed = install("missed.exe");
    const auto marker = install("marker.exe");
    const ce::FileTime now = deviceNow();
    ASSERT_TRUE(ce::setUserNotification(dev(), timeTrigger(missed, u"", now - ce::kTicksPerHour)));
    ASSERT_TRUE(ce::setUserNotification(dev(), timeTrigger(missed, u"", now + ce::kTicksPerDay)));

    startService();
    ASSERT_TRUE(waitForRuns("missed.exe", 1));
    ASSERT_EQ(cedevice({"stop", device.string()}).exitCode, 0);

    // A later due marker fires after anything earlier would have: the missed one is gone.
    ASSERT_TRUE(ce::setUserNotification(dev(), timeTrigger(marker, u"", now)));
    startService();
    ASSERT_TRUE(waitForRuns("marker.exe", 1));
    EXPECT_EQ(runs("missed.exe").size(), 1u);
    const auto handles = ce::getUserNotificationHandles(dev());
    ASSERT_TRUE(handles);
    EXPECT_EQ(handles->size(), 1u);  // the one due tomorrow
}

TEST_F(ServiceTest, SecondStartReportsTheRunningService) {
    const pid_t first = startService();
    ASSERT_GT(first, 0);
    const auto again = cedevice({"start", device.string()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("already runs"), std::string::npos) << again.out;
    EXPECT_EQ(pidIn(again.out), first);

    const auto foreground = cedevice({"run", device.string()});
    EXPECT_NE(foreground.exitCode, 0);
    EXPECT_TRUE(isOneErrorLine(foreground.err)) << foreground.err;
    EXPECT_NE(foreground.err.find("already runs (pid " + std::to_string(first) + ")"),
              std::string::npos);

    ASSERT_EQ(cedevice({"stop", device.string()}).exitCode, 0);
    EXPECT_NE(startService(), first);  // free again right after the stop
}

// Ended by a signal, the service either cleans up (SIGTERM) or leaves its socket behind (SIGKILL);
// either way the device counts as off and starts again.
TEST_F(ServiceTest, ForegroundServiceEndedBySignalLeavesTheDeviceStartable) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        RunningProgram foreground({CEDEVICE, "run", device.string()}, folder.path());
        std::optional<pid_t> service;
        const auto up = [&] {
            service = device::ServiceLock::runningService(root());
            return service && *service != 0 &&
                   ce::requestService(root(), ce::ServiceRequest::Wake) == ce::ServiceAnswer::Done;
        };
        ASSERT_TRUE(eventually(up, kWaitLimit)) << "the service did not come up";
        ASSERT_EQ(::kill(*service, signal), 0);
        const auto ended = foreground.wait();
        if (signal == SIGTERM) {
            EXPECT_EQ(ended.exitCode, 0) << ended.err;
            EXPECT_NE(ended.out.find("pid " + std::to_string(*service)), std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(ce::serviceSocketPath(root())));
        }
        EXPECT_EQ(ce::requestService(root(), ce::ServiceRequest::Reboot),
                  ce::ServiceAnswer::NoService);
        EXPECT_FALSE(device::ServiceLock::runningService(root()));
        EXPECT_GT(startService(), 0);
        ASSERT_EQ(cedevice({"stop", device.string()}).exitCode, 0);
    }
}

TEST_F(ServiceTest, RebootEndsItsProgramsRunsStartUpAgainAndCountsTheBoot) {
    const auto sleeper = install("sleeper.exe");
    const auto broken = install("broken.exe");
    const auto quoted = [](std::u16string_view path) {
        return std::string(1, '"').append(ce::toUtf8(path)).append(1, '"');
    };
    const std::string target = quoted(sleeper);
    writeShortcut("sleeper.lnk", std::to_string(target.size()) + "#" + target);
    // Malformed: the count does not match, so nothing may start.
    writeShortcut("broken.lnk", "5#" + quoted(broken));

    startService();
    ASSERT_TRUE(waitForRuns("sleeper.exe", 1));
    const pid_t firstSleeper = std::stoi(runs("sleeper.exe").at(0));

    const auto rebooted = cedevice({"reboot", device.string()});
    ASSERT_EQ(rebooted.exitCode, 0) << rebooted.err;
    ASSERT_TRUE(waitForRuns("sleeper.exe", 2));
    EXPECT_EQ(::kill(firstSleeper, 0), -1);  // ended by the reboot and reaped

    // The platform's reboot call does the same.
    ASSERT_TRUE(ce::exitWindowsReboot(root()));
    ASSERT_TRUE(waitForRuns("sleeper.exe", 3));

    const auto db = ce::DeviceDb::open(root());
    EXPECT_EQ(device::bootCount(*db), 3u);
    const auto reboots = log("reboot");
    ASSERT_EQ(reboots.size(), 2u);
    EXPECT_EQ(reboots[1].fields["boot"], 3);
    EXPECT_TRUE(runs("broken.exe").empty());

    ASSERT_EQ(cedevice({"stop", device.string()}).exitCode, 0);
    EXPECT_FALSE(ce::exitWindowsReboot(root()));
    const auto refused = cedevice({"reboot", device.string()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(isOneErrorLine(refused.err)) << refused.err;
}

TEST_F(ServiceTest, NotificationsCommandListsTheDatabase) {
    const ce::FileTime at = *ce::makeFileTime(2009, 4, 28, 9, 0, 0);
    ASSERT_TRUE(ce::setUserNotification(
        dev(), timeTrigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe", u"/T=\"1\"", at)));
    ASSERT_TRUE(ce::setUserNotification(
        dev(), timeChangeTrigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe")));

    const auto listed = cedevice({"notifications", device.string(), "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto expected = nlohmann::json::parse(R"([
        {"handle": 1, "type": "time", "event": 0,
         "application": "\\Program Files\\Orlavo\\OrlavoUtil.exe", "arguments": "/T=\"1\"",
         "start": 128853828000000000},
        {"handle": 2, "type": "event", "event": 1,
         "application": "\\Program Files\\Orlavo\\OrlavoUtil.exe", "arguments": "",
         "start": null}])");
    EXPECT_EQ(nlohmann::json::parse(listed.out), expected);

    const auto table = cedevice({"notifications", device.string()});
    ASSERT_EQ(table.exitCode, 0);
    EXPECT_NE(table.out.find("2009-04-28 09:00:00"), std::string::npos) << table.out;

    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"notifications", (folder.path() / "nothing").string()},
             {"start", (folder.path() / "nothing").string()},
             {"set-clock", device.string(), "2031-02-30 10:00:00"}}) {
        const auto result = cedevice(bad);
        EXPECT_NE(result.exitCode, 0) << bad[0];
        EXPECT_TRUE(isOneErrorLine(result.err)) << result.err;
    }
}

}  // namespace
}  // namespace orlavo::test
