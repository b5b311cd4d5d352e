// What one recalculation leaves in the notification database, seen from the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/active_set.h"
#include "engine/notification_arming.h"
#include "engine/orlavo_engine_api.h"
#include "engine/trigger_arguments.h"
#include "engine_test_support.h"
#include "platform/base/text.h"

namespace orlavo::test {
namespace {

std::u16string decimal(ce::FileTime time) {
    return ce::toUtf16(std::to_string(static_cast<std::int64_t>(time)));
}

std::u16string arguments(ce::FileTime time, const std::u16string& ids) {
    return u"/T=\"" + decimal(time) + u"\" /ID=\"" + ids + u"\"";
}

class ArmingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device.setClockToStart();
        listener.emplace(device.listen());
        library = device.load();
        ASSERT_TRUE(library);
        calculate = library->function<CalculateEventsFunction>(kCalculateEventsExport);
        ASSERT_NE(calculate, nullptr);
    }

    // One recalculation, waited for through the change event it sets at its end.
    void recalculate() {
        ASSERT_EQ(calculate(), 1);
        ASSERT_EQ(listener->wait(60'000), ce::EventWait::Signaled);
    }

    std::vector<Notification> timeTriggers() const {
        auto armed = device.runnerNotifications();
        std::erase_if(
            armed, [](const Notification& n) { return n.trigger.type != ce::TriggerType::Time; });
        return armed;
    }

    std::size_t timeChangeTriggers() const {
        const auto armed = device.runnerNotifications();
        return static_cast<std::size_t>(std::count_if(
            armed.begin(), armed.end(),
            [](const Notification& n) { return n.trigger.type == ce::TriggerType::Event; }));
    }

    EngineDevice device;
    std::optional<ce::NamedEvent> listener;
    std::optional<ce::Library> library;
    CalculateEventsFunction* calculate = nullptr;
};

// The nearest group becomes one time trigger; a time-change trigger comes with it.
TEST_F(ArmingTest, EventsDueTogetherShareOneTriggerInUidOrder) {
    ORVItem disabled = onceEvent(9, minutesAfterStart(30));
    disabled.enabled = 0;
    device.writeStore({onceEvent(7, minutesAfterStart(60)), onceEvent(3, minutesAfterStart(60)),
                       onceEvent(5, minutesAfterStart(120)), disabled});
    recalculate();

    const auto armed = device.runnerNotifications();
    ASSERT_EQ(armed.size(), 2u);
    const ce::NotificationTrigger& time = armed[0].trigger;
    EXPECT_EQ(time.type, ce::TriggerType::Time);
    EXPECT_EQ(time.event, ce::SystemEvent::None);
    EXPECT_EQ(time.size, 52u);
    EXPECT_EQ(time.arguments, arguments(minutesAfterStart(60), u"3,7"));
    EXPECT_EQ(time.start, ce::fileTimeToSystemTime(minutesAfterStart(60)));
    EXPECT_EQ(time.end, ce::SystemTime{});

    const ce::NotificationTrigger& change = armed[1].trigger;
    EXPECT_EQ(change.type, ce::TriggerType::Event);
    EXPECT_EQ(change.event, ce::SystemEvent::TimeChange);
    EXPECT_EQ(change.application, device.runnerPath());
    EXPECT_EQ(change.arguments, u"");
    EXPECT_EQ(change.start, ce::SystemTime{});
}

// Each recalculation replaces the runner's entries and nothing else; an event disabled since the
// last one is gone, and with no enabled event left nothing at all stays armed.
TEST_F(ArmingTest, ARecalculationReplacesOnlyTheRunnersEntries) {
    ce::NotificationTrigger foreign;
    foreign.type = ce::TriggerType::Event;
    foreign.event = ce::SystemEvent::TimeChange;
    foreign.application = u"\\Windows\\other.exe";
    ASSERT_TRUE(ce::setUserNotification(device.device(), foreign));

    ORVItem first = onceEvent(1, minutesAfterStart(10));
    const ORVItem second = onceEvent(2, minutesAfterStart(20));
    device.writeStore({first, second});
    recalculate();
    recalculate();
    ASSERT_EQ(timeTriggers().size(), 1u);
    EXPECT_EQ(timeTriggers()[0].trigger.arguments, arguments(minutesAfterStart(10), u"1"));
    EXPECT_EQ(timeChangeTriggers(), 1u);

    first.enabled = 0;
    device.writeStore({first, second});
    recalculate();
    ASSERT_EQ(timeTriggers().size(), 1u);
    EXPECT_EQ(timeTriggers()[0].trigger.arguments, arguments(minutesAfterStart(20), u"2"));
    EXPECT_EQ(timeChangeTriggers(), 1u);

    ORVItem secondOff = second;
    secondOff.enabled = 0;
    device.writeStore({first, secondOff});
    recalculate();
    EXPECT_TRUE(device.runnerNotifications().empty());
    EXPECT_EQ(device.notifications().size(), 1u) << "the foreign entry stays";
}

struct ArmedTimeCase {
    const char* name;
    std::vector<ORVItem> events;
    ce::FileTime expectedTime;
    const char16_t* expectedIds;
};

ORVItem snoozedPastOnce() {
    ORVItem event = onceEvent(4, minutesAfterStart(-60));
    event.snoozeCount = 1;
    event.snoozeTime = minutesAfterStart(15);
    return event;
}

ORVItem skippedWeekly() {
    ORVItem event = onceEvent(6, *ce::makeFileTime(2031, 3, 3, 9, 0));
    event.occurrenceType = kWeekly;
    event.weekDays = 1;  // Monday
    event.skipNext = 1;
    return event;
}

class ArmedTimeTest : public ArmingTest, public ::testing::WithParamInterface<ArmedTimeCase> {};

TEST_P(ArmedTimeTest, ArmsTheNearestOccurrence) {
    device.writeStore(GetParam().events);
    recalculate();
    const auto armed = timeTriggers();
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_EQ(armed[0].trigger.arguments,
              arguments(GetParam().expectedTime, GetParam().expectedIds));
    EXPECT_EQ(armed[0].trigger.start, ce::fileTimeToSystemTime(GetParam().expectedTime));
    EXPECT_EQ(timeChangeTriggers(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArmedTimeTest,
    ::testing::Values(
        // A once event in the past whose only pending occurrence is its snooze.
        ArmedTimeCase{"SnoozedPastOnceAtItsSnoozeTime",
                      {snoozedPastOnce(), onceEvent(8, minutesAfterStart(30))},
                      minutesAfterStart(15),
                      u"4"},
        // A skipped occurrence is still armed: the runner passes over it.
        ArmedTimeCase{"SkippedWeeklyStillArmed",
                      {skippedWeekly(), onceEvent(8, minutesAfterStart(120))},
                      minutesAfterStart(60),
                      u"6"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NothingArmedCase {
    const char* name;
    std::optional<std::vector<ORVItem>> store;  // nullopt: no store file at all
    std::optional<std::uint32_t> active;
};

ORVItem disabledEvent() {
    ORVItem event = onceEvent(1, minutesAfterStart(30));
    event.enabled = 0;
    return event;
}

class NothingArmedTest : public ArmingTest,
                         public ::testing::WithParamInterface<NothingArmedCase> {};

// Nothing to arm clears what was armed before, sets not even the time-change trigger, and still
// tells the listener.
TEST_P(NothingArmedTest, LeavesNoTriggerAndStillSignals) {
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    recalculate();
    ASSERT_EQ(device.runnerNotifications().size(), 2u);

    if (GetParam().store) {
        device.writeStore(*GetParam().store);
    } else {
        std::filesystem::remove(device.hostFolder() / "storage.dat");
    }
    if (GetParam().active) device.setActive(*GetParam().active);
    recalculate();
    EXPECT_TRUE(device.runnerNotifications().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingArmedTest,
    ::testing::Values(
        NothingArmedCase{"NoStore", std::nullopt, std::nullopt},
        NothingArmedCase{"EmptyStore", std::vector<ORVItem>{}, std::nullopt},
        NothingArmedCase{"NoEnabledEvent", std::vector<ORVItem>{disabledEvent()}, std::nullopt},
        NothingArmedCase{"OnlyPastEvents",
                         std::vector<ORVItem>{onceEvent(1, minutesAfterStart(-5))}, std::nullopt},
        NothingArmedCase{"Inactive", std::vector<ORVItem>{onceEvent(1, minutesAfterStart(30))},
                         0u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArmingTest, AnActiveValueOtherThanZeroArms) {
    device.setActive(2);
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    recalculate();
    EXPECT_EQ(device.runnerNotifications().size(), 2u);
}

// Forty events due at the same minute do not fit one command line of the runner: they are armed
// as several triggers at that time, none over the room, together naming every event once.
TEST_F(ArmingTest, AGroupTooLargeForOneCommandLineIsSplitWithoutLoss) {
    std::vector<ORVItem> events;
    std::u16string expectedIds;
    for (std::uint32_t i = 0; i < 40; ++i) {
        const std::uint32_t uid = 4'000'000'000u + i;
        events.push_back(onceEvent(uid, minutesAfterStart(45)));
        expectedIds += (i == 0 ? u"" : u",") + ce::toUtf16(std::to_string(uid));
    }
    std::reverse(events.begin(), events.end());  // the store's order is not the arming order
    device.writeStore(events);
    recalculate();

    const auto armed = timeTriggers();
    ASSERT_GE(armed.size(), 2u);
    std::u16string namedIds;
    for (const Notification& notification : armed) {
        const auto& text = notification.trigger.arguments;
        EXPECT_LE(text.size(), 259u);
        EXPECT_EQ(notification.trigger.start, ce::fileTimeToSystemTime(minutesAfterStart(45)));
        const auto prefix = u"/T=\"" + decimal(minutesAfterStart(45)) + u"\" /ID=\"";
        ASSERT_EQ(text.substr(0, prefix.size()), prefix);
        const auto ids = text.substr(prefix.size(), text.size() - prefix.size() - 1);
        EXPECT_LE(std::count(ids.begin(), ids.end(), u',') + 1, 32);
        namedIds += (namedIds.empty() ? u"" : u",") + ids;
    }
    EXPECT_EQ(namedIds, expectedIds);
    EXPECT_EQ(timeChangeTriggers(), 1u);
}

// A time trigger of the runner that is already due belongs to the device service, which may not
// have claimed it yet: a recalculation leaves it as it is and arms what comes after. A trigger of
// an older arming that is not due yet, and the time-change trigger, are replaced.
TEST_F(ArmingTest, ARecalculationLeavesTheRunnersDueTriggersToTheService) {
    const auto set = [&](ce::FileTime at, std::u16string args) {
        const auto handle = ce::setUserNotification(
            device.device(), runnerTimeTrigger(device.runnerPath(), at, args));
        EXPECT_TRUE(handle);
        return handle ? *handle : 0;
    };
    const ce::FileTime due = deviceStart() - 5 * ce::kTicksPerSecond;
    const auto first = set(due, arguments(due, u"1,2"));
    const auto second = set(due, arguments(due, u"3"));
    // Due as well: a start without arguments, as the boot check sets it.
    const auto bare = set(due, u"");
    (void)set(minutesAfterStart(90), arguments(minutesAfterStart(90), u"9"));
    ASSERT_TRUE(
        ce::setUserNotification(device.device(), runnerTimeChangeTrigger(device.runnerPath())));
    device.writeStore({onceEvent(1, due), onceEvent(2, due), onceEvent(3, due),
                       onceEvent(4, minutesAfterStart(30))});
    recalculate();

    const auto armed = timeTriggers();
    ASSERT_EQ(armed.size(), 4u);
    EXPECT_EQ(armed[0].handle, first);
    EXPECT_EQ(armed[0].trigger.arguments, arguments(due, u"1,2"));
    EXPECT_EQ(armed[1].handle, second);
    EXPECT_EQ(armed[1].trigger.arguments, arguments(due, u"3"));
    EXPECT_EQ(armed[2].handle, bare);
    EXPECT_EQ(armed[3].trigger.arguments, arguments(minutesAfterStart(30), u"4"));
    EXPECT_EQ(timeChangeTriggers(), 1u);
}

struct BoundaryCase {
    const char* name;
    std::int64_t offset;  // of the occurrence from the reference, in ticks
};

void PrintTo(const BoundaryCase& c, std::ostream* out) {
    *out << c.name;
}

class KeptOrArmedTest : public ::testing::TestWithParam<BoundaryCase> {};

// Around the reference R every occurrence is either kept as an armed trigger or armed anew, never
// both and never neither. R lies half a millisecond past a whole one, so that the millisecond
// start of a trigger and its exact time in "/T=" differ.
TEST_P(KeptOrArmedTest, EachOccurrenceIsKeptOrArmedExactlyOnce) {
    const ce::FileTime reference = minutesAfterStart(10) + 5'000;
    const ce::FileTime at = reference + static_cast<ce::FileTime>(GetParam().offset);
    const ORVItem event = onceEvent(1, at);
    const StorageItem* events[] = {&event};
    const bool armed = !computeActiveSet(events, reference).entries.empty();
    const auto texts = triggerArguments(at, std::vector<std::uint32_t>{1});
    ASSERT_EQ(texts.size(), 1u);
    const bool kept =
        keptAcrossRecalculation(runnerTimeTrigger(u"\\r.exe", at, texts[0]), reference);
    EXPECT_NE(kept, armed);
    EXPECT_EQ(kept, at <= reference);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptOrArmedTest,
    ::testing::Values(BoundaryCase{"AMinuteBefore",
                                   -static_cast<std::int64_t>(ce::kTicksPerMinute)},
                      BoundaryCase{"ATickBefore", -1}, BoundaryCase{"AtTheReference", 0},
                      BoundaryCase{"ATickAfter", 1},
                      BoundaryCase{"WithinTheSameMillisecond", 4'000},
                      BoundaryCase{"AMinuteAfter", static_cast<std::int64_t>(ce::kTicksPerMinute)}),
    [](const auto& info) { return std::string(info.param.name); });

// Triggers that were not made from arguments of the runner's form fall back on their start; the
// time-change trigger is never kept.
TEST(KeptTriggerTest, OtherTriggersAreJudgedByTheirStart) {
    const ce::FileTime reference = minutesAfterStart(10);
    EXPECT_TRUE(keptAcrossRecalculation(runnerTimeTrigger(u"\\r.exe", reference, u""), reference));
    EXPECT_FALSE(
        keptAcrossRecalculation(runnerTimeTrigger(u"\\r.exe", reference + 10'000, u""), reference));
    EXPECT_TRUE(keptAcrossRecalculation(
        runnerTimeTrigger(u"\\r.exe", reference - 10'000, u"/T=\"x\""), reference));
    EXPECT_FALSE(keptAcrossRecalculation(runnerTimeChangeTrigger(u"\\r.exe"), reference));
}

// Setting a trigger is tried ten times, 100 ms apart; a trigger that fails all ten is left out
// and the next one is still tried.
TEST_F(ArmingTest, SettingATriggerIsTriedTenTimes) {
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    device.setRegistryDword(ce::RegRoot::LocalMachine, u"Platform\\Faults",
                            ce::kNotificationSetFailuresValue, 9);
    recalculate();
    EXPECT_EQ(timeTriggers().size(), 1u);
    EXPECT_EQ(timeChangeTriggers(), 1u);

    device.setRegistryDword(ce::RegRoot::LocalMachine, u"Platform\\Faults",
                            ce::kNotificationSetFailuresValue, 10);
    recalculate();
    EXPECT_EQ(timeTriggers().size(), 0u);
    EXPECT_EQ(timeChangeTriggers(), 1u);
}

// Every "qle*.tmp" of the library folder goes; other files stay.
TEST_F(ArmingTest, TemporaryFilesOfTheFolderAreDeleted) {
    const auto folder = device.hostFolder();
    for (const char* name :
         {"qle1.tmp", "QLEx.TMP", "qle.tmp", "other.tmp", "qle1.txt", "aqle.tmp"}) {
        std::ofstream(folder / name) << "x";
    }
    device.writeStore({onceEvent(1, minutesAfterStart(30))});
    recalculate();
    for (const char* gone : {"qle1.tmp", "QLEx.TMP", "qle.tmp"}) {
        EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
    }
    for (const char* kept : {"other.tmp", "qle1.txt", "aqle.tmp", "storage.dat", "Orlavo.dll"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
    }
}

}  // namespace
}  // namespace orlavo::test
