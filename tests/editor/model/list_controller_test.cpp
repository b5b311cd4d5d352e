// The main list's commands on the in-memory list, the rows and the store.
#include "editor/model/list_controller.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/byte_io.h"
#include "model_test_support.h"
#include "tests/support/temp_device.h"

namespace orlavo::editor {
namespace {

using test::at;

// Each test gets its own temporary device with a fixed clock, a shared list bound to that device,
// a recording store, and a controller over both.
class ListControllerTest : public ::testing::Test {
  protected:
    ListControllerTest() {
        // The fake clock is set before the list is given the device, so anything reading the
        // device time sees `now`.
        device.device().clock().setFake(now);
        events.access()->setDevice(&device.device());
    }

    // This adds straight to the shared list without going through the controller. The access
    // object is held only for the append. It returns the item the list stored.
    ORVItem* add(std::unique_ptr<ORVItem> item) {
        auto access = events.access();
        return access->append(std::move(item));
    }

    // The uids of the rows, top to bottom.
    std::vector<std::uint32_t> rowUids() const {
        std::vector<std::uint32_t> uids;
        for (std::size_t i = 0; i < controller.rows().count(); ++i) {
            uids.push_back(controller.rows().event(static_cast<int>(i))->uid);
        }
        return uids;
    }

    // 0 means no selection; the uids in these tests start at 1.
    std::uint32_t selectedUid() const {
        const ORVItem* selected = controller.rows().selectedEvent();
        return selected != nullptr ? selected->uid : 0;
    }

    // The fixed time is 10 May, noon. Events dated 1 May are outdated, and June events are still
    // to come.
    const ce::FileTime now = at(2026, 5, 10, 12);
    orlavo::test::TempDevice device;
    SharedEventList events;
    test::RecordingBackend store;
    // The controller is declared after events and store, so the language builds it after them. Its
    // clock reads the same `now` as the device.
    ListController controller{events, store, [this] { return now; }};
};

TEST_F(ListControllerTest, DeleteSelectsTheSameRowOrTheOneBefore) {
    // Sorted by next occurrence; without an engine every event's is "none", so the stored order
    // stays: the sort is stable.
    for (int i = 1; i <= 3; ++i) add(test::event(RESTART, at(2026, 6, i)));
    controller.start(false);
    ASSERT_EQ(rowUids(), (std::vector<std::uint32_t>{1, 2, 3}));

    controller.select(1);
    ASSERT_TRUE(controller.deleteSelected());
    EXPECT_EQ(rowUids(), (std::vector<std::uint32_t>{1, 3}));
    // Deleting uid 2 from row 1 leaves row 1 selected, which now holds uid 3.
    EXPECT_EQ(controller.rows().selected(), 1);  // the same index: the next event

    ASSERT_TRUE(controller.deleteSelected());  // the last row: the one before
    EXPECT_EQ(rowUids(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(controller.rows().selected(), 0);
    // Each delete saves the remaining uids; the store itself stays while any event is left.
    EXPECT_EQ(store.saves.back(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(store.deletions, 0);

    ASSERT_TRUE(controller.deleteSelected());  // the last event: the store goes
    EXPECT_TRUE(controller.rows().empty());
    EXPECT_EQ(controller.rows().selected(), -1);
    EXPECT_EQ(store.deletions, 1);
    EXPECT_FALSE(controller.deleteSelected());  // nothing selected: nothing happens
    // With no events left, the menu states equal the defaults, the same as having no selection.
    EXPECT_EQ(controller.menuStates(), MenuStates{});
}

TEST_F(ListControllerTest, DuplicateGetsANewUidAndKeepsEnabledAndSkipNext) {
    auto source = test::event(SWITCH_WIFI, at(2026, 6, 1), kWeekly);
    source->enabled = 0;
    source->skipNext = 1;
    source->snoozeCount = 2;
    source->actionParam = 1;
    add(std::move(source));
    add(test::event(RESTART, at(2026, 6, 2)));
    controller.start(false);
    // The row is found from uid 1's event rather than assuming where the sort put it.
    controller.select(controller.rows().rowOf(controller.access()->find(1)));

    ASSERT_TRUE(controller.duplicateSelected());
    const ORVItem* copy = controller.rows().selectedEvent();
    ASSERT_NE(copy, nullptr);
    // The copy gets uid 3, one past the two uids already there. Its enabled flag, skip flag,
    // snooze count, action and parameter match the source.
    EXPECT_EQ(copy->uid, 3u);
    EXPECT_EQ(copy->enabled, 0u);
    EXPECT_EQ(copy->skipNext, 1);
    EXPECT_EQ(copy->snoozeCount, 2u);
    EXPECT_EQ(copy->actionType, SWITCH_WIFI);
    EXPECT_EQ(copy->actionParam, 1);
    EXPECT_EQ(store.saves.back(), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(store.rearms, 2);  // the start and the duplicate
}

TEST_F(ListControllerTest, AFailedSaveKeepsTheChangeAndSkipsTheEngine) {
    add(test::event(RESTART, at(2026, 6, 1)));
    controller.start(false);
    // From here on every save fails.
    store.failSaves = true;
    const int rearms = store.rearms;
    ASSERT_TRUE(controller.toggleSkipNextSelected());
    EXPECT_EQ(controller.rows().selectedEvent()->skipNext, 1);
    // After the refused save, the in-memory change stays (skipNext 1, and the menu offers undo),
    // but the engine is not re-armed.
    EXPECT_EQ(store.rearms, rearms);
    EXPECT_EQ(controller.menuStates().skipNextKey, u"MENU_UNDO_SKIP_NEXT");
}

TEST_F(ListControllerTest, DisablingWhileDisabledAreHiddenDropsTheRowAndSelectsRowZero) {
    add(test::event(RESTART, at(2026, 6, 1)));
    add(test::event(RESTART, at(2026, 6, 2)));
    auto view = controller.view();
    view.showDisabled = false;
    // The filter is applied before start, so the first fill already hides disabled events.
    controller.applyFilter(view);
    controller.start(false);
    controller.select(1);
    // This is set directly on the row's event so the test can see that disabling clears it.
    controller.rows().selectedEvent()->skipNext = 1;  // a run state the toggle clears

    ASSERT_TRUE(controller.toggleEnabledSelected());
    EXPECT_EQ(rowUids(), (std::vector<std::uint32_t>{1}));
    // Disabling uid 2 hides its row; with row 1 gone, the selection falls to row 0.
    EXPECT_EQ(controller.rows().selected(), 0);
    auto access = controller.access();
    const ORVItem* disabled = access->find(2);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->enabled, 0u);
    EXPECT_EQ(disabled->skipNext, 0);
}

TEST_F(ListControllerTest, ShowFlagsRefreshAndKeepTheSelectedEvent) {
    add(test::event(RESTART, at(2026, 5, 1)));  // outdated
    add(test::event(SEND_SMS, at(2026, 6, 2)));
    add(test::event(GPRS_OFF, at(2026, 6, 3)));
    controller.start(false);
    ASSERT_EQ(rowUids(), (std::vector<std::uint32_t>{2, 1, 3}));  // by action, no next times
    // This selects row 2, which holds uid 3.
    controller.select(2);

    // Hiding outdated events drops uid 1. The selected event, uid 3, stays selected although its
    // row moves from 2 to 1.
    controller.flipShowOutdated();
    EXPECT_EQ(rowUids(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(selectedUid(), 3u);
    EXPECT_FALSE(controller.checkMarks().showOutdated);

    auto view = controller.view();
    view.showGprsOff = false;
    controller.applyFilter(view);
    EXPECT_EQ(rowUids(), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(selectedUid(), 2u);  // the selected event went: row 0
    // The filter check mark is on because one action type is hidden.
    EXPECT_TRUE(controller.checkMarks().filter);

    // Showing outdated events again brings uid 1 back among what still passes the filter, and the
    // selection stays on uid 2.
    controller.flipShowOutdated();
    EXPECT_EQ(rowUids(), (std::vector<std::uint32_t>{2, 1}));  // by action: SMS, restart
    EXPECT_EQ(selectedUid(), 2u);
}

TEST_F(ListControllerTest, ARowWhoseEventNoLongerPassesIsNoticed) {
    add(test::event(RESTART, at(2026, 6, 1)));
    auto view = controller.view();
    view.showDisabled = false;
    controller.applyFilter(view);
    controller.start(false);
    // The check rereads the event against the current filter. An index past the rows (5) counts as
    // not listed.
    EXPECT_TRUE(controller.rowStillListed(0));
    controller.rows().event(0)->enabled = 0;  // as the event editor may leave it
    EXPECT_FALSE(controller.rowStillListed(0));
    EXPECT_FALSE(controller.rowStillListed(5));
}

TEST_F(ListControllerTest, SortKeysAndDirectionReorderTheRows) {
    // Times of day 9:00, 8:00, 10:00; actions restart (6), SMS (1), Wi-Fi (11); types once,
    // weekly, once.
    add(test::event(RESTART, at(2026, 6, 1, 9)));
    add(test::event(SEND_SMS, at(2026, 6, 2, 8), kWeekly));
    add(test::event(SWITCH_WIFI, at(2026, 6, 3, 10)));
    controller.start(false);
    struct Case {
        unsigned key;
        bool ascending;
        std::vector<std::uint32_t> rows;
    };
    const Case cases[] = {
        {0, true, {2, 1, 3}}, {0, false, {3, 1, 2}},  // action type
        {1, true, {2, 1, 3}}, {1, false, {3, 1, 2}},  // time of day
        {2, true, {1, 3, 2}}, {2, false, {2, 3, 1}},  // occurrence rank, then hour and minute
        {3, true, {2, 1, 3}}, {3, false, {3, 1, 2}},  // next (none for all), then action type
    };
    for (const Case& c : cases) {
        // Key and direction are set separately; the rows are checked only after both are set.
        controller.setSortKey(c.key);
        controller.setAscending(c.ascending);
        EXPECT_EQ(rowUids(), c.rows) << "key " << c.key << (c.ascending ? " up" : " down");
        // The sort check mark follows the key through sortCommandOfKey.
        EXPECT_EQ(controller.checkMarks().sortCommand, sortCommandOfKey(c.key));
    }
}

TEST_F(ListControllerTest, NewEventsJoinWithTheNextUidSelected) {
    add(test::event(RESTART, at(2026, 6, 1)));
    controller.start(false);
    ORVItem* added = controller.addNew(test::event(SEND_SMS, at(2026, 6, 5)));
    ASSERT_NE(added, nullptr);
    // The new event gets the next uid (2), becomes the selected row, and the whole list is saved.
    EXPECT_EQ(added->uid, 2u);
    EXPECT_EQ(controller.rows().selectedEvent(), added);
    EXPECT_EQ(store.saves.back(), (std::vector<std::uint32_t>{1, 2}));
}

// stored lists the uid and time of each stored once event. rows are the uids expected after start.
// saves and deletions are the expected store calls.
struct StartCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, ce::FileTime>> stored;  // uid and time of once events
    bool deleteOutdated;
    std::vector<std::uint32_t> rows;
    int saves;
    int deletions;
};

TEST_F(ListControllerTest, StartRepairsRemovesAndAlwaysRearms) {
    const ce::FileTime past = at(2026, 5, 1);
    const ce::FileTime future = at(2026, 6, 1);
    const StartCase cases[] = {
        {"nothing to do", {{1, future}, {2, future}}, true, {1, 2}, 0, 0},
        {"a shared uid: saved once", {{4, future}, {4, future}}, false, {4, 7}, 1, 0},
        {"only outdated events: the store goes", {{1, past}, {2, past}}, true, {}, 0, 1},
        {"outdated kept when not asked", {{1, past}}, false, {1}, 0, 0},
        {"some outdated: saved once with the repair",
         {{3, past}, {4, future}, {4, future}},
         true,
         {4, 7},
         1,
         0},
        {"only outdated and a shared uid: deleted, not written again",
         {{2, past}, {2, past}},
         true,
         {},
         0,
         1},
    };
    for (const StartCase& c : cases) {
        SharedEventList list;
        test::RecordingBackend backend;
        {
            // Loaded from a store, as the editor loads it: the counter stands above every uid.
            ORVList writer;
            for (const auto& [uid, time] : c.stored) {
                auto item = test::event(RESTART, time);
                item->uid = uid;
                // The writer must accept a repeated uid so the loaded store can hold the duplicate
                // that start repairs.
                ASSERT_NE(writer.append(std::move(item)), nullptr);
            }
            const auto bytes = writer.serialize();
            ASSERT_TRUE(bytes.has_value());
            MemoryReader in(*bytes);
            auto access = list.access();
            access->setDevice(&device.device());
            ASSERT_TRUE(access->load(in).ok());
        }
        // Each case gets a fresh list, backend and controller, so the counts don't carry over
        // between cases.
        ListController start(list, backend, [this] { return now; });
        const auto report = start.start(c.deleteOutdated);
        std::vector<std::uint32_t> rows;
        for (std::size_t i = 0; i < start.rows().count(); ++i) {
            rows.push_back(start.rows().event(static_cast<int>(i))->uid);
        }
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(static_cast<int>(backend.saves.size()), c.saves) << c.name;
        // The report's save count matches the saves the backend actually received.
        EXPECT_EQ(report.saves, c.saves) << c.name;
        EXPECT_EQ(backend.deletions, c.deletions) << c.name;
        // Every case re-arms the engine exactly once, even when start deletes the store.
        EXPECT_EQ(backend.rearms, 1) << c.name;
        // The first row is selected when any remain; -1 means none.
        EXPECT_EQ(start.rows().selected(), rows.empty() ? -1 : 0) << c.name;
    }
}

}  // namespace
}  // namespace orlavo::editor

namespace orlavo::editor {
namespace {

// The answer changes on every call, so repeating a question during comparisons would give mixed
// keys. The count of 50 for 50 events shows each event is asked once per sort.
TEST(EventRowsSort, AsksEachEventsNextOccurrenceOncePerSort) {
    ORVList list;
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(list.append(test::event(RESTART, test::at(2026, 6, 1 + i % 28))), nullptr);
    }
    // An answer that moves on with every question, as the engine's does with the clock.
    int questions = 0;
    std::map<const StorageItem*, ce::FileTime> given;
    list.setNextOccurrence([&questions, &given](const StorageItem& event) {
        ++questions;
        const ce::FileTime answer =
            event.eventTime + static_cast<ce::FileTime>(questions) * ce::kTicksPerDay;
        given[&event] = answer;
        return answer;
    });
    EventRows rows;
    rows.fillFrom(list);
    rows.sort(list);
    EXPECT_EQ(questions, 50);
    // The rows are in the order of the answers given during the sort.
    for (std::size_t i = 1; i < rows.count(); ++i) {
        EXPECT_LE(given[rows.event(static_cast<int>(i) - 1)],
                  given[rows.event(static_cast<int>(i))]);
    }
    EXPECT_TRUE(list.nextOccurrence());  // the list's own answer is back
}

}  // namespace
}  // namespace orlavo::editor
