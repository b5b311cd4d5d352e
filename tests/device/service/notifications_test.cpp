// The notification database's API on a device made by `cedevice create`, with no service running,
// its fault knobs, and the cause each failure names.
#include "platform/notify/notifications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/notify/notification_table.h"
#include "platform/store/registry.h"
#include "tests/device/service/service_fixture.h"

namespace orlavo::test {
namespace {

using Handles = std::vector<ce::NotificationHandle>;

// Adds to ServiceTest a way to set and read fault knobs, which are DWORD values under the faults
// key of the device registry, and a time trigger that is valid as it stands; no test here starts
// the service, so every call works on device.db directly.
class NotificationsTest : public ServiceTest {
  protected:
    // ASSERT_TRUE in a void helper returns from the helper only, so the test goes on after a
    // failed set.
    void setKnob(std::u16string_view name, std::uint32_t value) {
        auto registry = ce::Registry::open(root());
        ASSERT_TRUE(registry);
        ASSERT_TRUE(registry->setDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, name, value));
    }
    // Reads a knob back so a test can see whether a failed call counted it down.
    std::optional<std::uint32_t> knob(std::u16string_view name) {
        auto registry = ce::Registry::open(root());
        return registry->getDword(ce::RegRoot::LocalMachine, ce::kRegFaultsKey, name);
    }

    // Each invalid case in RefusesTriggersThatCannotFire changes a single field of this trigger,
    // so the rest must stay a real calendar date with an application.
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

    // Handles are non-zero and grow in the order the entries were set, so the handle list below
    // comes back in that order.
    const auto a = ce::setUserNotification(dev(), first);
    const auto b = ce::setUserNotification(dev(), second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, 0u);
    EXPECT_LT(*a, *b);
    EXPECT_EQ(ce::getUserNotification(dev(), *a).toOptional(), first);
    EXPECT_EQ(ce::getUserNotification(dev(), *b).toOptional(), second);
    EXPECT_EQ(ce::getUserNotificationHandles(dev()).toOptional(), (Handles{*a, *b}));

    // A cleared handle is gone and never handed out again.
    ASSERT_TRUE(ce::clearUserNotification(dev(), *b));
    // Clearing a handle a second time is NotFound, not a second success.
    EXPECT_EQ(ce::clearUserNotification(dev(), *b).code(), ce::Errc::NotFound);
    EXPECT_EQ(ce::getUserNotification(dev(), *b).code(), ce::Errc::NotFound);
    // The same trigger set again gets a larger handle than the cleared one, so an old handle can
    // never point at a new entry.
    const auto c = ce::setUserNotification(dev(), second);
    ASSERT_TRUE(c);
    EXPECT_GT(*c, *b);
}

// The service takes every due time entry at once, earliest first and in handle order at equal
// times; entries not yet due and event entries stay.
TEST_F(NotificationsTest, ClaimTakesEveryDueTimeEntryInOrder) {
    const ce::FileTime now = *ce::makeFileTime(2009, 4, 28, 9, 0, 0);
    // Uses EXPECT rather than ASSERT because the lambda must return a value; a failed set yields
    // handle 0 and the test carries on.
    const auto at = [&](ce::FileTime time, std::u16string arguments) {
        ce::NotificationTrigger t = trigger();
        t.arguments = std::move(arguments);
        t.start = ce::fileTimeToSystemTime(time);
        const auto handle = ce::setUserNotification(dev(), t);
        EXPECT_TRUE(handle);
        return handle ? *handle : 0;
    };
    const auto dueNow = at(now, u"now");
    ce::NotificationTrigger change = trigger();
    change.type = ce::TriggerType::Event;
    change.event = ce::SystemEvent::TimeChange;
    change.start = {};
    const auto event = ce::setUserNotification(dev(), change);
    ASSERT_TRUE(event);
    // Both entries share one time and are set in this order, so handle order decides between them;
    // dueNow was set first but falls later, so time comes before handle: {earlier, alsoEarlier,
    // dueNow}.
    const auto earlier = at(now - ce::kTicksPerHour, u"earlier");
    const auto alsoEarlier = at(now - ce::kTicksPerHour, u"also earlier");
    // 10'000 ticks is one millisecond, the smallest step the stored calendar form keeps, so this
    // entry lies just past now and must not count as due.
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
    // Claimed entries are removed from the database; only the event entry and the one not yet due
    // remain.
    EXPECT_EQ(ce::getUserNotificationHandles(dev()).toOptional(), (Handles{*event, later}));

    // The vector still holds three entries, so an empty result shows that the claim replaces its
    // contents rather than appending to them.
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
        const auto set = ce::setUserNotification(dev(), t);
        ASSERT_FALSE(set);
        EXPECT_EQ(set.code(), ce::Errc::Invalid) << set.error().message();
    }
    // No refused trigger leaves anything behind in the database.
    EXPECT_EQ(ce::getUserNotificationHandles(dev()).toOptional(), Handles{});
}

// A count of 2 fails two sets and reaches 0, so the third set succeeds; 0xFFFFFFFF is never
// counted down and fails every set.
TEST_F(NotificationsTest, SetFailuresKnobFailsTheNextSets) {
    setKnob(ce::kNotificationSetFailuresValue, 2);
    EXPECT_EQ(ce::setUserNotification(dev(), trigger()).code(), ce::Errc::Refused);
    EXPECT_EQ(ce::setUserNotification(dev(), trigger()).code(), ce::Errc::Refused);
    EXPECT_TRUE(ce::setUserNotification(dev(), trigger()));
    EXPECT_EQ(knob(ce::kNotificationSetFailuresValue), 0u);
    // Refused sets store nothing: only the third set added an entry.
    EXPECT_EQ(ce::getUserNotificationHandles(dev())->size(), 1u);

    setKnob(ce::kNotificationSetFailuresValue, 0xFFFFFFFF);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ce::setUserNotification(dev(), trigger()));
    EXPECT_EQ(knob(ce::kNotificationSetFailuresValue), 0xFFFFFFFFu);
}

TEST_F(NotificationsTest, ClearFailuresKnobFailsClearsOfOneApplication) {
    const auto runner =
        ce::setUserNotification(dev(), trigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe"));
    const auto other = ce::setUserNotification(dev(), trigger(u"\\Windows\\other.exe"));
    ASSERT_TRUE(runner && other);
    {
        auto registry = ce::Registry::open(root());
        // The application is stored in upper case while the entry uses mixed case, so the knob
        // matches the path without regard to case.
        ASSERT_TRUE(registry->setString(ce::RegRoot::LocalMachine, ce::kRegFaultsKey,
                                        ce::kNotificationClearApplicationValue,
                                        u"\\PROGRAM FILES\\ORLAVO\\ORLAVOUTIL.EXE"));
    }
    setKnob(ce::kNotificationClearFailuresValue, 1);
    // This clear succeeds, and the refusal of runner below shows it did not use up the knob's
    // single failure.
    EXPECT_TRUE(ce::clearUserNotification(dev(), *other));  // not the knob's application
    EXPECT_EQ(ce::clearUserNotification(dev(), *runner).code(), ce::Errc::Refused);
    EXPECT_TRUE(ce::getUserNotification(dev(), *runner));    // a refused clear leaves it
    EXPECT_TRUE(ce::clearUserNotification(dev(), *runner));  // the second try succeeds

    const auto stuck =
        ce::setUserNotification(dev(), trigger(u"\\Program Files\\Orlavo\\OrlavoUtil.exe"));
    setKnob(ce::kNotificationClearFailuresValue, 0xFFFFFFFF);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ce::clearUserNotification(dev(), *stuck));
}

// Another program holding device.db for writing past the busy timeout makes a set Busy, not a
// failure of the database; it succeeds once the other program is done.
TEST_F(NotificationsTest, ASetWhileAnotherWriterHoldsTheDatabaseIsBusy) {
    ASSERT_TRUE(dev().db());
    {
        auto other = ce::DeviceDb::open(root());
        ASSERT_TRUE(other);
        // other and held end at the closing brace, which releases the write and lets the set after
        // the block succeed.
        auto held = other->begin(ce::DeviceDb::TransactionKind::Write);
        ASSERT_TRUE(held);
        const auto set = ce::setUserNotification(dev(), trigger());
        ASSERT_FALSE(set);
        EXPECT_EQ(set.code(), ce::Errc::Busy) << set.error().message();
    }
    EXPECT_TRUE(ce::setUserNotification(dev(), trigger()));
}

// A device.db that is not a database, or is gone, says so; neither reads as "no notifications".
TEST_F(NotificationsTest, ADatabaseThatCannotBeReadIsNoEmptyOne) {
    // Overwrites device.db with 8192 bytes that are not a database; both the read and the set must
    // report Io instead of treating it as empty or building a new one.
    std::ofstream(root().dbPath(), std::ios::binary | std::ios::trunc)
        << std::string(8192, '\x5a');
    const auto unreadable = ce::getUserNotificationHandles(dev());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.code(), ce::Errc::Io) << unreadable.error().message();
    EXPECT_EQ(ce::setUserNotification(dev(), trigger()).code(), ce::Errc::Io);

    // A missing file is NotFound, kept apart from the Io of a damaged one.
    std::filesystem::remove(root().dbPath());
    EXPECT_EQ(ce::getUserNotificationHandles(dev()).code(), ce::Errc::NotFound);
}

}  // namespace
}  // namespace orlavo::test
