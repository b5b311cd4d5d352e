// Menu states from the selected event and check marks from the view.
#include "editor/model/menu_state.h"

#include <gtest/gtest.h>

#include "editor/model/command_ids.h"
#include "model_test_support.h"
#include "platform/base/text.h"

namespace orlavo::editor {
namespace {

using test::at;

// Now is 10 May, noon. future is the next day and past is the day before.
TEST(MenuStates, FromTheSelectedEvent) {
    const ce::FileTime now = at(2026, 5, 10, 12);
    struct Case {
        const char* name;
        bool selected;
        std::uint32_t enabled;
        std::uint16_t skipNext;
        ce::FileTime time;
        MenuStates expected;
    };
    const ce::FileTime future = at(2026, 5, 11);
    const ce::FileTime past = at(2026, 5, 9);
    // The skip command is usable only for a selected, enabled event that isn't outdated. Its key
    // reads undo only when skipNext is set and the command is usable. The toggle key reads
    // activate only for a selected disabled event.
    const Case cases[] = {
        {"no selection (also an empty list)",
         false,
         1,
         0,
         future,
         {false, u"MENU_DISABLE", false, u"MENU_SKIP_NEXT"}},
        {"enabled", true, 1, 0, future, {true, u"MENU_DISABLE", true, u"MENU_SKIP_NEXT"}},
        {"enabled, next skipped",
         true,
         1,
         1,
         future,
         {true, u"MENU_DISABLE", true, u"MENU_UNDO_SKIP_NEXT"}},
        {"disabled", true, 0, 0, future, {true, u"MENU_ACTIVATE", false, u"MENU_SKIP_NEXT"}},
        {"disabled, next skipped",
         true,
         0,
         1,
         future,
         {true, u"MENU_ACTIVATE", false, u"MENU_SKIP_NEXT"}},
        {"outdated", true, 1, 1, past, {true, u"MENU_DISABLE", false, u"MENU_SKIP_NEXT"}},
    };
    for (const Case& c : cases) {
        auto item = test::event(RESTART, c.time);
        item->enabled = c.enabled;
        item->skipNext = c.skipNext;
        // A null event stands for no selection.
        const MenuStates states = menuStatesFor(c.selected ? item.get() : nullptr, now);
        EXPECT_EQ(states.rowCommandsEnabled, c.expected.rowCommandsEnabled) << c.name;
        EXPECT_EQ(ce::toUtf8(states.toggleEnabledKey), ce::toUtf8(c.expected.toggleEnabledKey))
            << c.name;
        EXPECT_EQ(states.skipNextEnabled, c.expected.skipNextEnabled) << c.name;
        EXPECT_EQ(ce::toUtf8(states.skipNextKey), ce::toUtf8(c.expected.skipNextKey)) << c.name;
    }
}

TEST(CheckMarks, FromTheView) {
    using View = ORVList::View;
    struct Case {
        const char* name;
        void (*change)(View&);
        CheckMarks expected;
    };
    // The expected marks are the sort command, the direction command, show disabled, show
    // outdated, and the filter mark. The filter mark turns on when any action type is hidden, GPRS
    // off included.
    const Case cases[] = {
        {"defaults", [](View&) {}, {kCmdSortByOccurrenceOrder, kCmdAscending, true, true, false}},
        {"by action, descending",
         [](View& v) { v.sortKey = 0, v.ascending = false; },
         {kCmdSortByActionType, kCmdDescending, true, true, false}},
        {"by day time",
         [](View& v) { v.sortKey = 1; },
         {kCmdSortByDayTime, kCmdAscending, true, true, false}},
        {"by occurrence type, hiding",
         [](View& v) { v.sortKey = 2, v.showDisabled = false, v.showOutdated = false; },
         {kCmdSortByOccurrenceType, kCmdAscending, false, false, false}},
        {"one type hidden",
         [](View& v) { v.showRestart = false; },
         {kCmdSortByOccurrenceOrder, kCmdAscending, true, true, true}},
        {"only GPRS off hidden",
         [](View& v) { v.showGprsOff = false; },
         {kCmdSortByOccurrenceOrder, kCmdAscending, true, true, true}},
    };
    for (const Case& c : cases) {
        View view;
        c.change(view);
        EXPECT_EQ(checkMarksFor(view), c.expected) << c.name;
    }
}

TEST(SortCommands, KeysAndCommandsMatch) {
    for (unsigned key = 0; key < 4; ++key) {
        // Each key 0 to 3 maps to a command and back to itself.
        EXPECT_EQ(sortKeyOfCommand(sortCommandOfKey(key)), static_cast<int>(key));
    }
    // A command that isn't a sort command maps to -1.
    EXPECT_EQ(sortKeyOfCommand(kCmdAbout), -1);
}

}  // namespace
}  // namespace orlavo::editor
