// The command numbers of the editor's main window: every menu entry carries one, and every command
// goes through the one command handler by its number, as a menu selection does.
#pragma once

namespace orlavo::editor {

enum Command : int {
    kCmdNew = 30785,
    kCmdDuplicate = 30784,
    kCmdEdit = 30787,
    kCmdDelete = 30786,
    kCmdToggleEnabled = 30772,
    kCmdSkipNext = 30823,
    kCmdTestRun = 30021,
    kCmdShowDisabled = 30806,
    kCmdShowOutdated = 30807,
    kCmdFilter = 30026,
    kCmdSortByActionType = 30801,
    kCmdSortByOccurrenceOrder = 30802,
    kCmdSortByDayTime = 30803,
    kCmdSortByOccurrenceType = 30804,
    kCmdAscending = 30811,
    kCmdDescending = 30812,
    kCmdSettings = 30789,
    kCmdAbout = 30781,
    kCmdHelp = 30782,
    kCmdExit = 30780,
    // Posted by the list, with no menu entry.
    kCmdMenuStates = 30788,
    kCmdRefresh = 31700,
};

// Commands of the information box and the dialogs' soft keys.
enum DialogCommand : int {
    kCmdDone = 1,
    kCmdCancel = 2,
    kCmdExtra = 6,
};

}  // namespace orlavo::editor
