// The menu states and check marks of the main window, derived from the selection and the view
// settings after every command; they carry no state of their own.
#pragma once

#include <string_view>

#include "core/orv_item.h"
#include "core/orv_list.h"
#include "platform/base/time.h"

namespace orlavo::editor {

struct MenuStates {
    // Edit, Delete, Activate/Disable, Duplicate and Test run: all need a selected row.
    bool rowCommandsEnabled = false;
    std::u16string_view toggleEnabledKey = u"MENU_DISABLE";
    bool skipNextEnabled = false;
    std::u16string_view skipNextKey = u"MENU_SKIP_NEXT";
    // New is always available.
    static constexpr bool kNewEnabled = true;

    friend bool operator==(const MenuStates&, const MenuStates&) = default;
};

// `selected` is the event of the selected row, nullptr without one; `now` the device's local time
// (for whether the event is outdated).
MenuStates menuStatesFor(const ORVItem* selected, ce::FileTime now);

struct CheckMarks {
    int sortCommand = 0;       // the radio mark among the four sort entries
    int directionCommand = 0;  // Ascending or Descending
    bool showDisabled = false;
    bool showOutdated = false;
    bool filter = false;  // at least one of the nine action types is hidden

    friend bool operator==(const CheckMarks&, const CheckMarks&) = default;
};

CheckMarks checkMarksFor(const ORVList::View& view);

// The sort key a sort command selects; -1 for any other command.
int sortKeyOfCommand(int command);
// The sort command that shows a key (the occurrence-order entry for an unknown key).
int sortCommandOfKey(unsigned sortKey);

}  // namespace orlavo::editor
