// The editor sheet's routing between its two pages: the order of the checks on Done and before a
// test run, which page comes to the front after a failure and which field gets the focus, and
// how an accepted edit reaches the caller's record.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "core/orv_item.h"
#include "editor/model/action_form.h"
#include "editor/model/schedule_form.h"

namespace orlavo::editor {

class SheetState {
  public:
    // The checks in their order: the schedule page's days/months (when that page was shown),
    // then the action's fields. A schedule failure asks for the schedule page; an action failure
    // asks for the focus on its field when `forDone`.
    std::optional<ValidationFailure> validate(
        const ScheduleForm* schedule, const ActionForm& action,
        const std::function<bool(std::u16string_view)>& isFile, bool forDone);

    // The action page comes to the front. Nothing when it may stay; else the page to show
    // instead (the schedule page) or the control to focus.
    struct Activation {
        bool showSchedulePage = false;
        int focusControl = 0;
    };
    Activation activateActionPage();

    bool pendingSchedulePage = false;
    bool pendingFocus = false;
    int focusTarget = 0;
};

// An accepted edit: the fields the two pages edit go into `target`; the run state the runner may
// have written meanwhile (skip, snooze, the record's identity) stays. Schedule fields only when
// the schedule page was shown.
void assignEditedFields(const ORVItem& edited, ORVItem& target, bool scheduleShown);

}  // namespace orlavo::editor
