/*
 * Derives the main window's menu enabling, labels and check marks from the selection and the view,
 * and maps the four sort commands to and from sort keys.
 */
#include "editor/model/menu_state.h"

#include "core/storage_list.h"
#include "editor/model/command_ids.h"

namespace orlavo::editor {

MenuStates menuStatesFor(const ORVItem* selected, ce::FileTime now) {
    MenuStates states;
    if (selected == nullptr) return states;
    states.rowCommandsEnabled = true;
    states.toggleEnabledKey = selected->enabled != 0 ? u"MENU_DISABLE" : u"MENU_ACTIVATE";
    // Skip next is offered only for an enabled event that isOutdated does not report at now;
    // otherwise it stays disabled with its default label.
    if (selected->enabled != 0 && !isOutdated(*selected, now)) {
        states.skipNextEnabled = true;
        states.skipNextKey = selected->skipNext != 0 ? u"MENU_UNDO_SKIP_NEXT" : u"MENU_SKIP_NEXT";
    }
    return states;
}

CheckMarks checkMarksFor(const ORVList::View& view) {
    CheckMarks marks;
    marks.sortCommand = sortCommandOfKey(view.sortKey);
    marks.directionCommand = view.ascending ? kCmdAscending : kCmdDescending;
    marks.showDisabled = view.showDisabled;
    marks.showOutdated = view.showOutdated;
    // The filter mark shows when any of the nine action-type flags is off.
    marks.filter = !(view.showCallForward && view.showSms && view.showVolume &&
                     view.showFlightMode && view.showBluetooth && view.showRunProgram &&
                     view.showRestart && view.showWifi && view.showGprsOff);
    return marks;
}

int sortKeyOfCommand(int command) {
    switch (command) {
        case kCmdSortByActionType:
            return 0;
        case kCmdSortByDayTime:
            return 1;
        case kCmdSortByOccurrenceType:
            return 2;
        case kCmdSortByOccurrenceOrder:
            return 3;
        default:
            return -1;
    }
}

int sortCommandOfKey(unsigned sortKey) {
    switch (sortKey) {
        case 0:
            return kCmdSortByActionType;
        case 1:
            return kCmdSortByDayTime;
        case 2:
            return kCmdSortByOccurrenceType;
        default:
            // Every key above 2 maps to the occurrence-order command, so
            // sortKeyOfCommand(sortCommandOfKey(7)) gives 3.
            return kCmdSortByOccurrenceOrder;
    }
}

}  // namespace orlavo::editor
