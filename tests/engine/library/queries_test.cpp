// GetNextEventTime and GetActiveEvents, called in this process on the caller's thread.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/orlavo_engine_api.h"
#include "engine_test_support.h"

namespace orlavo::test {
namespace {

// Fixture: each test loads the library with the device clock at its start, resolves the three
// query exports and calls them directly on the test's own thread.
class QueriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device.setClockToStart();
        library = device.load();
        ASSERT_TRUE(library);
        nextEventTime = library->function<GetNextEventTimeFunction>(kGetNextEventTimeExport);
        activeEvents = library->function<GetActiveEventsFunction>(kGetActiveEventsExport);
        freeActiveEvents = library->function<FreeActiveEventsFunction>(kFreeActiveEventsExport);
        ASSERT_NE(nextEventTime, nullptr);
        ASSERT_NE(activeEvents, nullptr);
        ASSERT_NE(freeActiveEvents, nullptr);
    }

    EngineDevice device;
    std::optional<ce::Library> library;
    // These stay null until SetUp; the ASSERT_NE checks there end the test before any call goes
    // through a null pointer.
    GetNextEventTimeFunction* nextEventTime = nullptr;
    GetActiveEventsFunction* activeEvents = nullptr;
    FreeActiveEventsFunction* freeActiveEvents = nullptr;
};

// A weekly event on Mondays only (weekDays bit 1) at 09:00, starting Monday 3 March 2031. The test
// below expects 10 March, so the device's start lies after 3 March 09:00.
ORVItem weeklyMondayAtNine(std::uint32_t uid) {
    ORVItem event = onceEvent(uid, *ce::makeFileTime(2031, 3, 3, 9, 0));
    event.occurrenceType = kWeekly;
    event.weekDays = 1;
    return event;
}

TEST_F(QueriesTest, NextEventTimeAtTheDevicesTime) {
    // A past once event answers its own time, as the list shows the past date.
    const ORVItem past = onceEvent(1, *ce::makeFileTime(2031, 3, 1, 12, 0));
    // A once event dated 1 March is already past, yet it answers its own eventTime rather than 0
    // or no time.
    EXPECT_EQ(nextEventTime(&past), past.eventTime);

    ORVItem weekly = weeklyMondayAtNine(2);
    EXPECT_EQ(nextEventTime(&weekly), *ce::makeFileTime(2031, 3, 10, 9, 0));
    // With the next occurrence skipped, the one after it.
    weekly.skipNext = 1;
    // skipNext moves the answer on by one week, from 10 to 17 March, and the assertion that
    // follows shows the flag is read without being cleared.
    EXPECT_EQ(nextEventTime(&weekly), *ce::makeFileTime(2031, 3, 17, 9, 0));
    EXPECT_EQ(weekly.skipNext, 1) << "the caller's record is not changed";

    // A null record answers 0.
    EXPECT_EQ(nextEventTime(nullptr), 0u);
}

// The expected pairs below put the weekly event's next time at start plus 60 minutes, the same
// time as skipped uid 1, so both fall in the nearest group.
TEST_F(QueriesTest, ActiveEventsSortASkippedOnceEventLastWithNoTime) {
    ORVItem skippedOnce = onceEvent(1, minutesAfterStart(60));
    skippedOnce.skipNext = 1;
    ORVItem disabled = onceEvent(4, minutesAfterStart(10));
    disabled.enabled = 0;
    const std::vector<ORVItem> events{skippedOnce, weeklyMondayAtNine(2),
                                      onceEvent(3, minutesAfterStart(120)), disabled,
                                      onceEvent(5, minutesAfterStart(-10))};
    device.writeStore(events);

    // The 99 sentinels show that the call overwrites both counts when it returns entries.
    std::uint32_t count = 99;
    std::uint32_t nearestCount = 99;
    EngineItem** entries = nullptr;
    ASSERT_EQ(activeEvents(&count, &nearestCount, &entries), 1);
    ASSERT_NE(entries, nullptr);
    // Only uids 1, 2 and 3 remain: the disabled uid 4 and uid 5, ten minutes in the past, are left
    // out.
    ASSERT_EQ(count, 3u);
    // Counted before the skipped event left the nearest time.
    EXPECT_EQ(nearestCount, 2u);

    // Expected order: 2 at +60 and 3 at +120; skipped uid 1 has no time left and sorts last.
    const std::vector<std::pair<std::uint32_t, ce::FileTime>> expected{
        {2, minutesAfterStart(60)}, {3, minutesAfterStart(120)}, {1, ce::kNoTime}};
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i]->uid, expected[i].first) << i;
        EXPECT_EQ(entries[i]->nextOccurrence, expected[i].second) << i;
        // Finds the source record by uid, so each entry's action block length and eventTime can be
        // compared with the record they came from.
        const auto& source = *std::find_if(events.begin(), events.end(), [&](const ORVItem& e) {
            return e.uid == entries[i]->uid;
        });
        EXPECT_EQ(entries[i]->actionBlock.size(), source.actionLength()) << "own action block";
        EXPECT_EQ(entries[i]->eventTime, source.eventTime);
    }
    // The array holds count entries followed by a null slot.
    EXPECT_EQ(entries[count], nullptr);
    freeActiveEvents(entries);
    // Freeing a null array must be accepted.
    freeActiveEvents(nullptr);
}

// A case writes the store only when store is set and calls setActive only when active is set; name
// becomes the test name suffix.
struct UnwrittenCase {
    const char* name;
    std::optional<std::vector<ORVItem>> store;
    std::optional<std::uint32_t> active;
};

// Enabled set to 0 on an event 30 minutes ahead, so a store holding only this has nothing to
// schedule.
ORVItem disabledOnce() {
    ORVItem event = onceEvent(1, minutesAfterStart(30));
    event.enabled = 0;
    return event;
}

class ActiveEventsUnwrittenTest : public QueriesTest,
                                  public ::testing::WithParamInterface<UnwrittenCase> {};

// Nothing to schedule: 1, and the caller's initial values stay.
TEST_P(ActiveEventsUnwrittenTest, ReturnsOneWithoutWritingAnything) {
    // A missing store field means no store is written at all, which is the NoStore case.
    if (GetParam().store) device.writeStore(*GetParam().store);
    if (GetParam().active) device.setActive(*GetParam().active);
    std::uint32_t count = 99;
    std::uint32_t nearestCount = 99;
    EngineItem** entries = nullptr;
    EXPECT_EQ(activeEvents(&count, &nearestCount, &entries), 1);
    EXPECT_EQ(count, 99u);
    EXPECT_EQ(nearestCount, 99u);
    EXPECT_EQ(entries, nullptr);
}

// Four ways to have nothing to schedule: no store, an empty store, only a disabled event, and a
// valid event with the device set inactive by 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveEventsUnwrittenTest,
    ::testing::Values(
        UnwrittenCase{"NoStore", std::nullopt, std::nullopt},
        UnwrittenCase{"EmptyStore", std::vector<ORVItem>{}, std::nullopt},
        UnwrittenCase{"NoEnabledEvent", std::vector<ORVItem>{disabledOnce()}, std::nullopt},
        UnwrittenCase{"Inactive", std::vector<ORVItem>{onceEvent(1, minutesAfterStart(30))}, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

// Enabled events without a future occurrence: 0, with an empty array that the caller frees.
TEST_F(QueriesTest, ActiveEventsWithoutFutureOccurrenceHandOverAnEmptyArray) {
    // The only event is enabled but lies 30 minutes before start, so it has no future occurrence.
    device.writeStore({onceEvent(1, minutesAfterStart(-30))});
    std::uint32_t count = 99;
    std::uint32_t nearestCount = 99;
    EngineItem** entries = nullptr;
    // Unlike the cases that return 1, this writes count as 0 and hands over an array holding only
    // the null slot, while nearestCount keeps its 99.
    EXPECT_EQ(activeEvents(&count, &nearestCount, &entries), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(nearestCount, 99u);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0], nullptr);
    freeActiveEvents(entries);

    // A null count pointer is still accepted and answers 0.
    EXPECT_EQ(activeEvents(nullptr, &nearestCount, &entries), 0);
}

}  // namespace
}  // namespace orlavo::test
