// The notification database's API on a device made by `cedevice create`, with no service running,
// and its fault knobs.
#include "platform/notify/notifications.h"

#include <gtest/gtest.h>

#include "platform/notify/notification_table.h"
#include "platform/store/registry.h"
#include "tests/device/service/service_fixture.h"

namespace orlavo::test {
namespace {

class NotificationsTest : public ServiceTest {
  protected:
    void setKnob(std::u16string_view name, std::uint32_t value) {
        auto registry = ce::Registry::open(root());
        ASSERT_TRUE(registry);
        ASSERT_TRUE(registry->setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, name, value));
    }
    std::optional<std::uint32_t> knob(std::u16string_view name) {
        auto registry = ce::Registry::open(root());
        return registry->getDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, name);
    }

    ce::NotificationTrigger trigger(std::u16string application = u"\\Windows\\a.exe") {
        ce::NotificationTrigger t;
        t.type = ce::TriggerType::Time;
        t.application = std::move(application);
        t.arguments = u"/T=\"1\"";
        t.start = ce::SystemTime{2009, 4, 2, 28, 9, 0, 0, 0};
        return t;
    }
};

TEST_F(NotificationsTest, RecordsRoundTripUnderFreshHandles) {
    ce::NotificationTrigger first = trigger();
    first.start.milliseconds = 250;
    first.end = ce::SystemTime{2010, 1, 5, 1, 2, 3, 4, 5};
    ce::NotificationTrigger second = trigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe");
    second.type = ce::TriggerType::Event;
    second.event = ce::SystemEvent::TimeChange;
    second.arguments.clear();
    second.start = {};

    const auto a = ce::setUserNotification(root(), first);
    const auto b = ce::setUserNotification(root(), second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, 0u);
    EXPECT_LT(*a, *b);
    EXPECT_EQ(ce::getUserNotification(root(), *a), first);
    EXPECT_EQ(ce::getUserNotification(root(), *b), second);
    EXPECT_EQ(ce::getUserNotificationHandles(root()),
              (std::vector<ce::NotificationHandle>{*a, *b}));

    // A cleared handle is gone and never handed out again.
    ASSERT_TRUE(ce::clearUserNotification(root(), *b));
    EXPECT_FALSE(ce::clearUserNotification(root(), *b));
    EXPECT_FALSE(ce::getUserNotification(root(), *b));
    const auto c = ce::setUserNotification(root(), second);
    ASSERT_TRUE(c);
    EXPECT_GT(*c, *b);
}

// The service takes every due time entry at once, earliest first and in handle order at equal
// times; entries not yet due and event entries stay.
TEST_F(NotificationsTest, ClaimTakesEveryDueTimeEntryInOrder) {
    const ce::FileTime now = *ce::makeFileTime(2009, 4, 28, 9, 0, 0);
    const auto at = [&](ce::FileTime time, std::u16string arguments) {
        ce::NotificationTrigger t = trigger();
        t.arguments = std::move(arguments);
        t.start = ce::fileTimeToSystemTime(time);
        const auto handle = ce::setUserNotification(root(), t);
        EXPECT_TRUE(handle);
        return handle.value_or(0);
    };
    const auto dueNow = at(now, u"now");
    ce::NotificationTrigger change = trigger();
    change.type = ce::TriggerType::Event;
    change.event = ce::SystemEvent::TimeChange;
    change.start = {};
    const auto event = ce::setUserNotification(root(), change);
    ASSERT_TRUE(event);
    const auto earlier = at(now - ce::kTicksPerHour, u"earlier");
    const auto alsoEarlier = at(now - ce::kTicksPerHour, u"also earlier");
    const auto later = at(now + 10'000, u"later");

    const auto db = ce::DeviceDb::open(root());
    ASSERT_TRUE(db);
    std::vector<ce::StoredNotification> claimed;
    ASSERT_TRUE(ce::claimDueNotifications(*db, now, claimed));
    std::vector<ce::NotificationHandle> handles;
    for (const auto& entry : claimed) handles.push_back(entry.handle);
    EXPECT_EQ(handles, (std::vector<ce::NotificationHandle>{earlier, alsoEarlier, dueNow}));
    ASSERT_EQ(claimed.size(), 3u);
    EXPECT_EQ(claimed[2].trigger.arguments, u"now");
    EXPECT_EQ(ce::getUserNotificationHandles(root()),
              (std::vector<ce::NotificationHandle>{*event, later}));

    ASSERT_TRUE(ce::claimDueNotifications(*db, now, claimed));
    EXPECT_TRUE(claimed.empty());
}

TEST_F(NotificationsTest, RefusesTriggersThatCannotFire) {
    auto badDate = trigger();
    badDate.start.day = 31;  // 31 April
    badDate.start.month = 4;
    auto noApplication = trigger(u"");
    auto badType = trigger();
    badType.type = static_cast<ce::TriggerType>(3);
    for (const auto& t : {badDate, noApplication, badType}) {
        EXPECT_FALSE(ce::setUserNotification(root(), t));
    }
    EXPECT_EQ(ce::getUserNotificationHandles(root()), std::vector<ce::NotificationHandle>{});
}

TEST_F(NotificationsTest, SetFailuresKnobFailsTheNextSets) {
    setKnob(ce::kNotificationSetFailuresValue, 2);
    EXPECT_FALSE(ce::setUserNotification(root(), trigger()));
    EXPECT_FALSE(ce::setUserNotification(root(), trigger()));
    EXPECT_TRUE(ce::setUserNotification(root(), trigger()));
    EXPECT_EQ(knob(ce::kNotificationSetFailuresValue), 0u);
    EXPECT_EQ(ce::getUserNotificationHandles(root())->size(), 1u);

    setKnob(ce::kNotificationSetFailuresValue, 0xFFFFFFFF);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ce::setUserNotification(root(), trigger()));
    EXPECT_EQ(knob(ce::kNotificationSetFailuresValue), 0xFFFFFFFFu);
}

TEST_F(NotificationsTest, ClearFailuresKnobFailsClearsOfOneApplication) {
    const auto runner =
        ce::setUserNotification(root(), trigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe"));
    const auto other = ce::setUserNotification(root(), trigger(u"\\Windows\\other.exe"));
    ASSERT_TRUE(runner && other);
    {
        auto registry = ce::Registry::open(root());
        ASSERT_TRUE(registry->setString(ce::RegRoot::LocalMachine, ce::kRegFaultsKey,
                                        ce::kNotificationClearApplicationValue,
                                        u"\\PROGRAM FILES\\ORLAVO\\ORLAVOUTIL.EXE"));
    }
    setKnob(ce::kNotificationClearFailuresValue, 1);
    EXPECT_TRUE(ce::clearUserNotification(root(), *other));  // not the knob's application
    EXPECT_FALSE(ce::clearUserNotification(root(), *runner));
    EXPECT_TRUE(ce::getUserNotification(root(), *runner));    // a refused clear leaves it
    EXPECT_TRUE(ce::clearUserNotification(root(), *runner));  // the second try succeeds

    const auto stuck =
        ce::setUserNotification(root(), trigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe"));
    setKnob(ce::kNotificationClearFailuresValue, 0xFFFFFFFF);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ce::clearUserNotification(root(), *stuck));
}

}  // namespace
}  // namespace orlavo::test
