// The editor's rules on the product list: defaults of a new event, outdated events, the display
// filter and the four sort orders.
#include <gtest/gtest.h>

#include <map>

#include "core/orv_list.h"
#include "tests/support/temp_device.h"

namespace orlavo {
namespace {

// Builds a FileTime from calendar fields. Hour, minute, second and millisecond default to zero.
ce::FileTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *ce::makeFileTime(y, mo, d, h, mi, s, ms);
}

// A throw-away device whose clock stands at `now`, for the list to read the time from.
class StoppedClock {
  public:
    // The list reads the current time from the device clock, which is fixed here at `now`.
    explicit StoppedClock(ce::FileTime now) { root_.device().clock().setFake(now); }
    ce::Device* device() { return &root_.device(); }

  private:
    test::TempDevice root_;
};

// The clock stands at 07:08:09.500, and the new event's time is expected to drop the seconds and
// milliseconds to give 07:08. weekDays 127 sets the seven low bits, and months 4095 sets the
// twelve low bits.
TEST(OrvListCreate, NewEventDefaults) {
    StoppedClock clock(at(2024, 5, 6, 7, 8, 9, 500));
    ORVList list;
    list.setDevice(clock.device());
    const auto record = list.createRecord();
    const auto* item = dynamic_cast<const ORVItem*>(record.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->occurrenceType, kOnce);
    EXPECT_EQ(item->eventTime, at(2024, 5, 6, 7, 8));
    EXPECT_EQ(item->startDate, item->eventTime);
    EXPECT_EQ(item->weekDays, 127u);
    EXPECT_EQ(item->enabled, 1u);
    EXPECT_EQ(item->uid, 0u);
    EXPECT_EQ(item->months, 4095u);
    EXPECT_EQ(item->monthlyDay, 1);
    EXPECT_EQ(item->weekDay, 1u);
    EXPECT_EQ(item->repeatWeeks, 1);
    EXPECT_EQ(item->actionType, SEND_SMS);
    EXPECT_EQ(item->cfNoReplyDelay, 3);
    EXPECT_EQ(item->volumeLevels, 0x0303);
    EXPECT_FALSE(item->phone || item->smsText || item->program || item->parameters);

    // A plain StorageList creates a base record, not an ORVItem, but it still defaults the
    // occurrence to kOnce.
    StorageList plain;
    EXPECT_EQ(plain.createRecord()->occurrenceType, kOnce);
    EXPECT_EQ(dynamic_cast<ORVItem*>(plain.createRecord().get()), nullptr);
}

TEST(IsOutdated, OnlySingleEventsWhoseTimeHasPassed) {
    const ce::FileTime now = at(2024, 1, 10, 12);
    struct Case {
        std::uint32_t type;
        ce::FileTime eventTime;
        ce::FileTime snoozeTime;
        bool outdated;
    };
    // Only a time strictly before now makes an event outdated. A nonzero snooze time replaces the
    // event time in this check: for example, an event at now + 5 with a snooze at now − 1 is
    // outdated. Repeating types are never outdated.
    const Case cases[] = {
        {kOnce, now - 1, 0, true},
        {kOnce, now, 0, false},  // only later than the time counts
        {kNext24Hours, now - 1, 0, true},
        {kOnce, now - 1, now + 1, false},  // a pending snooze keeps it
        {kOnce, now + 5, now - 1, true},   // the snooze time decides when set
        {kWeekly, now - ce::kTicksPerWeek, 0, false},
        {kMonthly, 0, 0, false},
        {kEveryNDays, 0, 0, false},
        {kYearly, 0, 0, false},
    };
    for (const Case& c : cases) {
        StorageItem item;
        item.occurrenceType = c.type;
        item.eventTime = c.eventTime;
        item.snoozeTime = c.snoozeTime;
        EXPECT_EQ(isOutdated(item, now), c.outdated) << c.type << " " << c.eventTime;
    }
}

// A default View shows every record, so all three are accepted until the flags are cleared.
TEST(OrvListDisplay, FiltersDisabledOutdatedAndActionTypes) {
    const ce::FileTime now = at(2024, 1, 10, 12);
    StoppedClock clock(now);
    ORVList list;
    list.setDevice(clock.device());

    ORVItem enabled;
    enabled.eventTime = now + 1;
    ORVItem disabled = enabled;
    disabled.enabled = 0;
    ORVItem outdated = enabled;
    outdated.eventTime = now - 1;

    EXPECT_TRUE(list.acceptForDisplay(enabled));
    EXPECT_TRUE(list.acceptForDisplay(disabled));
    EXPECT_TRUE(list.acceptForDisplay(outdated));

    ORVList::View view;
    view.showDisabled = false;
    view.showOutdated = false;
    list.setView(view);
    EXPECT_TRUE(list.acceptForDisplay(enabled));
    EXPECT_FALSE(list.acceptForDisplay(disabled));
    EXPECT_FALSE(list.acceptForDisplay(outdated));

    // Each filter flag hides exactly its action code; power off and unassigned codes have none.
    const std::map<std::uint16_t, bool ORVList::View::*> flags = {
        {CALL_FORWARD, &ORVList::View::showCallForward},
        {SEND_SMS, &ORVList::View::showSms},
        {SWITCH_VOLUME, &ORVList::View::showVolume},
        {FLIGHT_MODE, &ORVList::View::showFlightMode},
        {SWITCH_BT, &ORVList::View::showBluetooth},
        {RUN_PROGRAM, &ORVList::View::showRunProgram},
        {RESTART, &ORVList::View::showRestart},
        {SWITCH_WIFI, &ORVList::View::showWifi},
        {GPRS_OFF, &ORVList::View::showGprsOff},
    };
    // Each view hides one mapped code and is checked against codes 0 to 12. Codes without a map
    // entry, such as POWER_OFF and 9, are shown under every view.
    for (const auto& [code, flag] : flags) {
        ORVList::View only;
        only.*flag = false;
        list.setView(only);
        for (std::uint16_t other : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
            ORVItem item = enabled;
            item.actionType = other;
            EXPECT_EQ(list.acceptForDisplay(item), other != code) << code << " " << other;
        }
    }
}

// An event for the sort test. `next` is the value returned by the injected next-occurrence
// function, not a field of the item.
struct Event {
    std::uint16_t action;
    std::uint32_t type;
    ce::FileTime time;
    ce::FileTime next;
};

// Sorts events by the list's compare and returns their positions in the input.
std::vector<int> sortedOrder(const std::vector<Event>& events, std::uint32_t key, bool ascending) {
    // sortKey selects the compare: 0 is action type, 1 is time of day, 2 is occurrence rank and 3
    // is next occurrence. Each key falls back on its own tie-breaks.
    ORVList list;
    ORVList::View view;
    view.sortKey = key;
    view.ascending = ascending;
    list.setView(view);
    std::map<const StorageItem*, ce::FileTime> next;
    // The items are sized before the map takes their addresses, so the vector never reallocates
    // and the map keys stay valid.
    std::vector<ORVItem> items(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        items[i].actionType = events[i].action;
        items[i].occurrenceType = events[i].type;
        items[i].eventTime = events[i].time;
        next[&items[i]] = events[i].next;
    }
    // compare consults this callback for next-occurrence values. The lookup uses `at`, so every
    // compared item must be one of `items`.
    list.setNextOccurrence([&next](const StorageItem& item) { return next.at(&item); });
    std::vector<int> order(events.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // A stable sort on indices keeps input order for equal elements, so the expected orders test
    // only the compare's own decisions.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return list.compare(items[a], items[b]) < 0; });
    return order;
}

TEST(OrvListSort, KeysAndTieBreaks) {
    const ce::FileTime day = at(2024, 3, 1);
    const ce::FileTime h8 = day + 8 * ce::kTicksPerHour;
    const ce::FileTime h9 = day + 9 * ce::kTicksPerHour;
    struct Case {
        const char* name;
        std::uint32_t key;
        std::vector<Event> events;
        std::vector<int> ascending;
    };
    // In the second case, all events share an action and next value. kNext24Hours ranks first, and
    // h8 − 1 falls in minute 07:59, which puts it before the weekly event at 08:00. In the third
    // case, 5000 ticks and 1 tick both fall in second 0, so next values 3 and 9 break the tie. The
    // sixth case sorts kNoTime after 10, and at 10 CALL_FORWARD leads; then weekly comes before
    // once by occurrence code.
    const std::vector<Case> cases = {
        {"action type, then next occurrence",
         0,
         {{SEND_SMS, kOnce, h8, 300}, {CALL_FORWARD, kOnce, h8, 900}, {SEND_SMS, kOnce, h8, 200}},
         {1, 2, 0}},
        {"action type, next, then rank before hour and minute",
         0,
         {{RESTART, kWeekly, h8, 5}, {RESTART, kNext24Hours, h9, 5}, {RESTART, kWeekly, h8 - 1, 5}},
         {1, 2, 0}},
        {"day time compares seconds, then next occurrence",
         1,
         {{SEND_SMS, kOnce, h8 + ce::kTicksPerSecond, 1},
          {SEND_SMS, kOnce, h8 + 5000, 9},
          {SEND_SMS, kOnce, h8 + 1, 3}},
         {2, 1, 0}},
        {"day time ignores the date, then occurrence code, then action",
         1,
         {{SEND_SMS, kMonthly, h9, 1},
          {RESTART, kOnce, h9 + ce::kTicksPerDay, 1},
          {SEND_SMS, kOnce, h9 - 7 * ce::kTicksPerDay, 1},
          {SEND_SMS, kWeekly, h9, 1}},
         {3, 2, 1, 0}},
        {"occurrence type by rank, then minute, then next",
         2,
         {{SEND_SMS, kYearly, h8, 1},
          {SEND_SMS, kEveryNDays, h9, 1},
          {SEND_SMS, 16, h8, 1},
          {SEND_SMS, kEveryNDays, h8 + ce::kTicksPerSecond * 59, 4},
          {SEND_SMS, kEveryNDays, h8, 2}},
         {4, 3, 1, 0, 2}},
        {"occurrence order: next as unsigned, then action, then code",
         3,
         {{SEND_SMS, kOnce, h8, ce::kNoTime},
          {SEND_SMS, kWeekly, h8, 10},
          {CALL_FORWARD, kMonthly, h8, 10},
          {SEND_SMS, kOnce, h8, 10}},
         {2, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortedOrder(c.events, c.key, true), c.ascending) << c.name;
        // Descending reverses every step, tie-breaks included.
        std::vector<int> reversed(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(sortedOrder(c.events, c.key, false), reversed) << c.name;
    }
}

// The base list compares occurrence rank, then hour and minute only, returning −1, 0 or 1.
TEST(StorageListSort, RankThenHourAndMinute) {
    StorageList list;
    StorageItem a;
    StorageItem b;
    a.occurrenceType = kNext24Hours;
    b.occurrenceType = kOnce;
    EXPECT_EQ(list.compare(a, b), -1);
    EXPECT_EQ(list.compare(b, a), 1);
    b.occurrenceType = kNext24Hours;
    a.eventTime = at(2024, 1, 1, 10, 30, 59);
    b.eventTime = at(2020, 6, 1, 10, 30, 0);
    // 10:30:59 on one date and 10:30:00 on another compare equal.
    EXPECT_EQ(list.compare(a, b), 0);  // seconds and the date do not count
    b.eventTime = at(2020, 6, 1, 10, 31);
    EXPECT_EQ(list.compare(a, b), -1);
    EXPECT_TRUE(list.acceptForDisplay(a));
}

}  // namespace
}  // namespace orlavo
